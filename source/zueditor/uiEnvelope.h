#pragma once
// The envelope graph of the source shown on the source page: delay, attack, decay, sustain and
// release drawn as one filled shape with a green gradient. Each time part takes up to a fifth of
// the width; the sustain part always takes one fifth.

#include "platform/vstgui/vstgui.h"

class ZuEditor;

class uiEnvelope : public VSTGUI::CControl
{
public:
    uiEnvelope(const VSTGUI::CRect& size, ZuEditor* editor);

    // Re-reads the five values of the shown source; redraws when one changed.
    void refreshValues();
    void draw(VSTGUI::CDrawContext* context) override;

private:
    ZuEditor* m_editor;
    // Plain envelope units 0..100.
    float m_delay = 0;
    float m_attack = 0;
    float m_decay = 0;
    float m_sustain = 0;
    float m_release = 0;
};
