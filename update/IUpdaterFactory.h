#pragma once

#include "PeltraxPID.h"

#include <QObject>

#include <functional>

class IUpdater;

// Makes the firmware updater for a USB product ID.
class IUpdaterFactory : public QObject
{
    Q_OBJECT

public:
    using Creator = std::function<IUpdater *()>;

    explicit IUpdaterFactory(QObject *parent = nullptr) : QObject(parent) {}

    // A new updater owned by the caller, or null when the product has none.
    virtual IUpdater *createUpdater(Peltrax::Devices::PeltraxPID productID) = 0;
    virtual void registerUpdater(Peltrax::Devices::PeltraxPID productID, Creator creator) = 0;
};
