#pragma once

#include <QString>

// What the HID interface search found: all empty when no interface qualified.
struct HIDInfo
{
    QString productString;
    QString path;
    QString serialNumber;
};
