// The bridge's exchanges fed arbitrary reply reports: each report the bridge writes is answered with
// the next 64 bytes of the input, until the input runs out (then the device stays silent).

#include "DevicePersonality.h"
#include "EmulatedBus.h"
#include "HIDDeviceBridge.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace {

class ScriptedReplies : public KelvaraRig::DevicePersonality
{
public:
    explicit ScriptedReplies(QByteArray replies) : m_replies(std::move(replies)) {}
    void handleOutputReport(KelvaraRig::EmulatedHidDevice &device, const QByteArray &) override
    {
        if (m_offset >= m_replies.size()) {
            return;
        }
        device.queueInputReport(m_replies.mid(m_offset, 64));
        m_offset += 64;
    }

private:
    QByteArray m_replies;
    qsizetype m_offset = 0;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    using namespace Peltrax;
    const QByteArray input(reinterpret_cast<const char *>(data), static_cast<qsizetype>(size));
    KelvaraRig::HidIdentity identity;
    identity.path = QStringLiteral("/dev/hidraw-fuzz");
    identity.productId = 0x21;
    KelvaraRig::EmulatedBus::instance().plug(identity, std::make_shared<ScriptedReplies>(input));

    auto descriptor = QSharedPointer<Devices::DeviceDescriptor>::create();
    descriptor->hidPath = identity.path;
    HIDProtocol::HIDDeviceBridge bridge(descriptor);
    // Input reports: a missing reply fails at once instead of after the interrupt time-out.
    bridge.setInterruptFlag(false);
    bridge.getFX3Register(Devices::DeviceRegisters(5));
    bridge.getSDIRXRegister(Devices::DeviceRegisters(1), 2);
    bool level = false;
    bridge.getGpio(1, &level);
    bridge.readUARTResponse();
    QString text = QStringLiteral("STATUS\r\n");
    bridge.UARTWrite(&text);
    std::unique_ptr<QByteArray> flash(bridge.SPIRead(Devices::EepromAddress(0x1000), 120));
    bridge.I2CRead(Devices::I2CAdress(0x50), Devices::DeviceRegisters(2), 4);
    bridge.clearUARTBuffer();
    bridge.readUARTResponse();
    KelvaraRig::EmulatedBus::instance().clear();
    return 0;
}
