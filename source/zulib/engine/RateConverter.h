#pragma once
// The converter that the plug-in core attaches to the engine. While one is attached the engine
// renders at the converter's internal rate; the engine owns it and destroys it with itself.

namespace zulib
{

class RateConverter
{
public:
    virtual float internalRate() const = 0;
    virtual ~RateConverter() = default;
};

} // namespace zulib
