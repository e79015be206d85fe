// Files dropped on the patch browser: the entry under the pointer is marked while files hover,
// and a drop imports every file the way the import buttons do, all or nothing.

#include "base/log.h"
#include "zueditor/ZuEditor.h"
#include "zueditor/uiSingles.h"
#include "zulib/plugin/Plugin.h"

#include <algorithm>
#include <climits>

using namespace VSTGUI;

namespace
{
// The marking of the entry files would land on: a warm tint over the label, with a rim.
constexpr CColor DropBackColor{255, 170, 40, 80};
constexpr CColor DropFrameColor{255, 190, 70, 255};

// A view counts as shown only when it and every ancestor are visible, so the labels of a hidden
// page take no drops.
bool shownOnScreen(const CView* view)
{
    for (const CView* v = view; v != nullptr; v = v->getParentView())
    {
        if (!v->isVisible())
            return false;
    }
    return true;
}
} // namespace

std::optional<uint32_t> uiSingles::dropLabelAt(CPoint where) const
{
    // Page-wide imports need list index and position to coincide: no drops on a search result.
    if (m_searchField != nullptr && !m_searchField->getText().empty())
        return std::nullopt;
    for (uint32_t k = 0; k < PageSize; ++k)
    {
        const CTextLabel* label = m_labels[k];
        // Labels past the end of the list show no entry and take no drop.
        if (label == nullptr || m_first + k >= m_list.size() || !shownOnScreen(label))
            continue;
        CPoint local = where;
        // The drag point comes in frame coordinates and must be converted before testing against
        // the label's own rectangle.
        label->frameToLocal(local);
        if (label->getViewSize().pointInside(local))
            return k;
    }
    return std::nullopt;
}

void uiSingles::setDropHighlight(std::optional<uint32_t> label)
{
    // Hovering over the same label again must not save the marked look as the label's original
    // look.
    if (m_highlight && label && m_highlight->label == *label)
        return;
    if (m_highlight)
    {
        // The previous label gets back the looks saved when it was marked.
        CTextLabel* old = m_labels[m_highlight->label];
        old->setTransparency(m_highlight->transparent);
        old->setBackColor(m_highlight->back);
        old->setFrameColor(m_highlight->frameColor);
        old->setFrame(m_highlight->frame);
        old->invalid();
        m_highlight.reset();
    }
    if (!label)
        return;
    CTextLabel* marked = m_labels[*label];
    // The label's own looks are saved before the drop colours replace them.
    m_highlight = Highlight{*label, marked->getTransparency(), marked->hasFrame(), marked->getBackColor(),
                            marked->getFrameColor()};
    marked->setTransparency(false);
    marked->setBackColor(DropBackColor);
    marked->setFrameColor(DropFrameColor);
    marked->setFrame(true);
    marked->invalid();
}

bool uiSingles::onFileDragOver(CPoint where)
{
    const std::optional<uint32_t> label = dropLabelAt(where);
    setDropHighlight(label);
    // The result tells the frame whether a drop would be accepted here.
    return label.has_value();
}

void uiSingles::onFileDragLeave()
{
    setDropHighlight(std::nullopt);
}

bool uiSingles::onFileDrop(CPoint where, const std::vector<std::string>& paths)
{
    const std::optional<uint32_t> label = dropLabelAt(where);
    // The mark is cleared before anything else, so it also goes away when the drop is refused.
    setDropHighlight(std::nullopt);
    if (!label)
        return false;
    struct Placement
    {
        uint32_t first;
        std::vector<zulib::Single> singles;
    };
    std::vector<Placement> placements;
    const size_t count = m_list.size();
    // Files of one single advance from the entry dropped on; files of several singles advance by
    // pages from the start of the shown page.
    uint32_t nextEntry = m_first + *label;
    uint32_t nextPage = m_first;
    bool pastThePage = false;
    for (const std::string& path : paths)
    {
        std::vector<zulib::Single> singles = readSinglesFile(path, false);
        if (singles.empty())
            return false; // refused with its message; nothing was changed yet
        const bool one = singles.size() == 1;
        uint32_t& cursor = one ? nextEntry : nextPage;
        // Nothing is placed past the list: with 100 entries, cursor 96 and ten singles, 106 > 100
        // refuses the whole drop.
        if (cursor + singles.size() > count)
        {
            notify("Imported file contains more singles than there is space left. Please select a lower page "
                   "to start import.");
            return false;
        }
        const uint32_t size = static_cast<uint32_t>(singles.size());
        // Only files of several singles can spill onto the following pages and need confirmation.
        if (!one && cursor + size > m_first + PageSize)
            pastThePage = true;
        placements.push_back({cursor, std::move(singles)});
        // Page files advance by whole pages: 40 singles move the cursor by 64.
        cursor += one ? 1 : (size + PageSize - 1) / PageSize * PageSize;
    }
    // The placements move into the lambda so it can still run after the confirmation dialog has
    // closed.
    auto store = [this, placements = std::move(placements)]
    {
        zulib::Plugin& plugin = *m_editor->getPlugin();
        // The recorded range spans every placement: one single at 5 and a page at 0 give first 0
        // and end 32.
        uint32_t first = UINT32_MAX;
        uint32_t end = 0;
        for (const Placement& placement : placements)
        {
            first = std::min(first, placement.first);
            end = std::max(end, placement.first + static_cast<uint32_t>(placement.singles.size()));
        }
        // One drop is one step; setSingles answers false also when the singles were in place.
        m_editor->recordSingles("IMPORT", first, end - first,
                                [&]
                                {
                                    for (const Placement& placement : placements)
                                        plugin.setSingles(placement.first, placement.singles);
                                });
        m_editor->applyPendingChanges();
    };
    // When nothing spills over, the drop is stored at once; otherwise true is returned while the
    // answer is still pending.
    if (!pastThePage)
    {
        store();
        return true;
    }
    ask("Imported file contains more singles than will fit on one page and will overwrite adjacent pages "
        "next to the currently displayed one. Please confirm to overwrite.",
        store);
    return true;
}
