#pragma once
// A view with a value between a minimum and a maximum, a tag and a listener told of every change
// the user makes. While the user holds a control, begin and end of the edit go to the listener
// and, for controls with a tag of 0 or more, to the editor binding (which tells the host).

#include "platform/vstgui/View.h"

namespace VSTGUI
{

class CControl;

class IControlListener
{
public:
    virtual ~IControlListener() = default;
    virtual void valueChanged(CControl* control) = 0;
    virtual void controlBeginEdit(CControl*) {}
    virtual void controlEndEdit(CControl*) {}
};

class CControl : public CView
{
public:
    CControl(const CRect& size, IControlListener* listener = nullptr, int32_t tag = -1,
             CBitmap* background = nullptr);

    // The value is kept between the minimum and the maximum; a change redraws the control.
    virtual void setValue(float value);
    float getValue() const { return m_value; }
    virtual void setValueNormalized(float normalized);
    float getValueNormalized() const;
    void setMin(float value) { m_min = value; }
    float getMin() const { return m_min; }
    void setMax(float value) { m_max = value; }
    float getMax() const { return m_max; }
    float getRange() const { return m_max - m_min; }
    void setDefaultValue(float value) { m_default = value; }
    float getDefaultValue() const { return m_default; }
    void setWheelInc(float value) { m_wheelInc = value; }
    float getWheelInc() const { return m_wheelInc; }

    void setTag(int32_t tag) { m_tag = tag; }
    int32_t getTag() const { return m_tag; }
    void setListener(IControlListener* listener) { m_listener = listener; }
    IControlListener* getListener() const { return m_listener; }

    // Tells the listener that the user changed the value.
    virtual void valueChanged();
    void beginEdit();
    void endEdit();
    bool isEditing() const { return m_editing > 0; }

    // With the default-value modifier or a double click: sets the default value as one complete
    // edit and answers true.
    bool checkDefaultValue(const CButtonState& buttons);

    void removed() override;

protected:
    IControlListener* m_listener;
    int32_t m_tag;
    float m_value = 0;
    float m_min = 0;
    float m_max = 1;
    float m_default = 0.5f;
    float m_wheelInc = 0.1f;
    int32_t m_editing = 0;
};

} // namespace VSTGUI
