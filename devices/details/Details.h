/*
 * Groups one device's detail objects as members held by value: one audio list, three video lists
 * (general, inputs, outputs), firmware, peripherals, product and HID data. Each getter returns the
 * address of its member, and QML reaches all of them except the peripherals through constant
 * properties.
 */
#pragma once

#include "CorvaneExport.h"
#include "Firmware.h"
#include "IOAudioDetails.h"
#include "IOVideoDetails.h"
#include "PeripheralDetails.h"
#include "Product.h"
#include "details/HIDInfo.h"

#include <QObject>

namespace Peltrax::DeviceDetail {

// Everything QML shows of one device. The members live exactly as long as this object, so pointers
// taken from its properties stay valid for the device's lifetime.
class CORVANE_EXPORT Details : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Peltrax::DeviceDetail::IOVideoDetails *IOVideoDetails READ getIOVideoDetails CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOAudioDetails *IOAudioDetails READ getIOAudioDetails CONSTANT)
    Q_PROPERTY(
        Peltrax::DeviceDetail::IOVideoDetails *IOVideoDetailsInputs READ getIOVideoDetailsInputs CONSTANT)
    Q_PROPERTY(
        Peltrax::DeviceDetail::IOVideoDetails *IOVideoDetailsOutputs READ getIOVideoDetailsOutputs CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::Firmware *firmware READ firmware CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::Product *product READ product CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::HIDInfo *HIDInfo READ getHIDInfo CONSTANT)

public:
    explicit Details(QObject *parent = nullptr);

    IOVideoDetails *getIOVideoDetails();
    IOAudioDetails *getIOAudioDetails();
    IOVideoDetails *getIOVideoDetailsInputs();
    IOVideoDetails *getIOVideoDetailsOutputs();
    Firmware *firmware();
    // Not exposed as a property, so only C++ callers reach the peripheral details.
    PeripheralDetails *peripherals();
    Product *product();
    HIDInfo *getHIDInfo();

private:
    // Held by value rather than as heap children, so no getter can return null.
    IOVideoDetails m_videoDetails;
    IOAudioDetails m_audioDetails;
    // Inputs and outputs get lists of their own, apart from m_videoDetails.
    IOVideoDetails m_videoInputs;
    IOVideoDetails m_videoOutputs;
    Firmware m_firmware;
    PeripheralDetails m_peripherals;
    Product m_product;
    HIDInfo m_hidInfo;
};

} // namespace Peltrax::DeviceDetail
