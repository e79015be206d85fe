// A window without a screen: the frame draws into its back buffer as usual and tests read that
// buffer or feed events to the frame directly.

#include "platform/vstgui/platform/Platform.h"

namespace VSTGUI::platform
{
namespace
{
class OffscreenWindow final : public IPlatformWindow
{
public:
    bool setSize(int, int) override { return true; }
    void processEvents(IWindowEvents&) override {}
    void present(const PixelBuffer&, std::span<const CRect>) override {}
    void setKeyboardFocus(bool) override {}
    uint64_t getNativeHandle() const override { return 0; }
    bool isAlive() const override { return true; }
};
} // namespace

std::unique_ptr<IPlatformWindow> createOffscreenWindow(int, int)
{
    return std::make_unique<OffscreenWindow>();
}

} // namespace VSTGUI::platform
