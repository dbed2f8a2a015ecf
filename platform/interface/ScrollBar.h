// A scroll bar: arrows at both ends, a track and a thumb sized to the visible
// share of the target. Moving it scrolls the target view.
#pragma once

#include "platform/interface/ControlDefs.h"
#include "platform/interface/View.h"

// [locked] As every view.
class BScrollBar : public BView {
public:
    // `target` (not owned, may be null) is scrolled to the bar's value along
    // `direction`.
    BScrollBar(BRect frame, const char* name, BView* target, float min, float max, orientation direction);
    ~BScrollBar() override;

    // Clamped to the range. Scrolls the target and calls ValueChanged.
    void SetValue(float value);
    float Value() const { return fValue; }
    void SetRange(float min, float max);
    void GetRange(float* min, float* max) const;
    // The visible share of the content, 0 to 1; sizes the thumb.
    void SetProportion(float proportion);
    float Proportion() const { return fProportion; }
    // An arrow click moves by `small`, a click in the track by `large`.
    void SetSteps(float small, float large);
    void GetSteps(float* small, float* large) const;
    void SetTarget(BView* target) { fTarget = target; }
    BView* Target() const { return fTarget; }
    orientation Orientation() const { return fOrientation; }

    // [window thread] After every change of the value. Default: nothing.
    virtual void ValueChanged(float newValue);

    void Draw(BRect updateRect) override;
    void MouseDown(BPoint where) override;
    void MouseMoved(BPoint where, uint32 transit, const BMessage* dragMessage) override;
    void MouseUp(BPoint where) override;

private:
    float Along(BPoint point) const; // the coordinate along the bar
    float Length() const;            // the bar's length along its direction
    float ArrowSize() const;
    BRect ThumbFrame() const;
    void DrawArrow(BRect frame, bool towardsStart);

    BView* fTarget;
    float fMin;
    float fMax;
    float fValue = 0;
    float fProportion = 1;
    float fSmallStep = 1;
    float fLargeStep = 10;
    orientation fOrientation;
    bool fDraggingThumb = false;
    float fGrabOffset = 0;
};
