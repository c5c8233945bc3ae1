/*
 * Details holds its detail objects as members; each accessor returns the address of one, so the
 * pointers live as long as the Details object, and callers must not delete them.
 */
#include "Details.h"

namespace Peltrax::DeviceDetail {

Details::Details(QObject *parent) : QObject(parent)
{}

IOVideoDetails *Details::getIOVideoDetails()
{
    return &m_videoDetails;
}

IOAudioDetails *Details::getIOAudioDetails()
{
    return &m_audioDetails;
}

IOVideoDetails *Details::getIOVideoDetailsInputs()
{
    return &m_videoInputs;
}

IOVideoDetails *Details::getIOVideoDetailsOutputs()
{
    return &m_videoOutputs;
}

Firmware *Details::firmware()
{
    return &m_firmware;
}

PeripheralDetails *Details::peripherals()
{
    return &m_peripherals;
}

Product *Details::product()
{
    return &m_product;
}

HIDInfo *Details::getHIDInfo()
{
    return &m_hidInfo;
}

} // namespace Peltrax::DeviceDetail
