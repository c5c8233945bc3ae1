#pragma once

#include "CaptureFixture.h"
#include "DeviceFactory.h"
#include "JuniperFixture.h"

#include <QDir>
#include <QImage>
#include <QObject>
#include <QQmlEngine>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

// Devices of the four models with a detail view on the emulated bus, for the Quick Test suites:
// QML asks for a device's Details object (read over the bus, or not yet read), changes what the
// emulated device answers and reads it again. Every device goes at reset().
class DetailRig : public QObject
{
    Q_OBJECT
public:
    // The Details of a new "Aspen", "Larch", "Rowan" or "Juniper", read once when read is set.
    Q_INVOKABLE QObject *details(const QString &model, bool read = true)
    {
        auto entry = std::make_unique<Entry>();
        if (model == QLatin1String("Juniper")) {
            const QString serial = QStringLiteral("JNP%1").arg(m_entries.size(), 5, 10, QLatin1Char('0'));
            entry->juniper = std::make_unique<JuniperFixture>(
                QStringLiteral("/dev/hidraw-juniper%1").arg(m_entries.size()), serial);
            entry->device.reset(
                Peltrax::Devices::DeviceFactory().create(entry->juniper->descriptor, nullptr));
        } else {
            const auto captureModel =
                model == QLatin1String("Aspen")   ? KelvaraRig::CaptureEmulator::Model::Aspen
                : model == QLatin1String("Larch") ? KelvaraRig::CaptureEmulator::Model::Larch
                                                  : KelvaraRig::CaptureEmulator::Model::Rowan;
            const quint16 productId = model == QLatin1String("Aspen")   ? 0x04
                                      : model == QLatin1String("Larch") ? 0x20
                                                                        : 0x1E;
            entry->capture = std::make_unique<CaptureFixture>(captureModel, productId);
        }
        auto *device = entry->peltraxDevice();
        if (read)
            device->fetchDetails();
        auto *details = device->getDetails();
        QQmlEngine::setObjectOwnership(details, QQmlEngine::CppOwnership);
        m_entries.push_back(std::move(entry));
        return details;
    }

    // Reads the device behind details again.
    Q_INVOKABLE void fetch(QObject *details) { find(details)->peltraxDevice()->fetchDetails(); }

    // One USB-controller register of the device, for its next reading.
    Q_INVOKABLE void setRegister(QObject *details, int reg, int value)
    {
        const Entry *entry = find(details);
        KelvaraRig::ReportProtocolPersonality &emulator =
            entry->capture ? static_cast<KelvaraRig::ReportProtocolPersonality &>(entry->capture->emulator())
                           : *entry->juniper->emulator;
        emulator.setUsbControllerRegister(quint8(reg), quint8(value));
    }

    // One key of a room switcher's STATUS reply, for its next reading.
    Q_INVOKABLE void setStatus(QObject *details, const QString &key, const QString &value)
    {
        find(details)->juniper->emulator->setStatusValue(key, value);
    }

    // Nothing in the program names a product; the views show a name wherever one is stored.
    Q_INVOKABLE void setProductName(QObject *details, const QString &name)
    {
        static_cast<Peltrax::DeviceDetail::Details *>(details)->product()->setProductName(
            name.toStdWString().c_str());
    }

    // The serial number the views show, whatever the device reported.
    Q_INVOKABLE void setSerialNumber(QObject *details, const QString &serial)
    {
        static_cast<Peltrax::DeviceDetail::Details *>(details)->product()->setSerialNumber(serial);
    }

    // Room switchers' fixtures empty the whole bus, so every device object goes first.
    Q_INVOKABLE void reset()
    {
        for (const auto &entry : m_entries)
            entry->device.reset();
        for (const auto &entry : m_entries)
            entry->capture.reset();
        m_entries.clear();
    }

    // Where a suite saves a screenshot of the given name.
    Q_INVOKABLE QString screenshotPath(const QString &name) const
    {
        QDir().mkpath(QStringLiteral(FATHEL_SCREENSHOT_DIR));
        return QStringLiteral(FATHEL_SCREENSHOT_DIR "/%1.png").arg(name);
    }

    // How many colours the saved picture holds (0 when it cannot be read).
    Q_INVOKABLE int colourCount(const QString &path) const
    {
        const QImage image(path);
        QSet<QRgb> colours;
        for (int y = 0; y < image.height(); ++y) {
            for (int x = 0; x < image.width(); ++x)
                colours.insert(image.pixel(x, y));
        }
        return int(colours.size());
    }

private:
    struct Entry
    {
        std::unique_ptr<CaptureFixture> capture;
        std::unique_ptr<JuniperFixture> juniper;
        // The room switcher's; a capture device belongs to its fixture. Declared last, so it goes
        // before its place on the bus.
        std::unique_ptr<Peltrax::Devices::PeltraxDevice> device;

        Peltrax::Devices::PeltraxDevice *peltraxDevice() const
        {
            return capture ? capture->device() : device.get();
        }
    };

    Entry *find(QObject *details) const
    {
        for (const auto &entry : m_entries) {
            if (entry->peltraxDevice()->getDetails() == details)
                return entry.get();
        }
        qFatal("details of no device of the rig");
    }

    std::vector<std::unique_ptr<Entry>> m_entries;
};
