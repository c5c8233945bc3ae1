#pragma once

#include "DevicePersonality.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>

#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

namespace KelvaraRig {

class EmulatedHidDevice;

// The room switcher's update reports (byte 1 0xBB) and the maker's bootloader. A reboot report makes
// the device leave the bus and come back after a delay, as the bootloader (product ID 0xFE) for the
// targets 0x03, 0x04 and 0x05, in its normal firmware (0x21) for 0x00. The bootloader answers prepare
// (08 02 29 01), install (08 02 2A 01), the slot poll (18 0D) and image blocks (02); the image it
// receives is recorded. Every other report goes to the normal personality while in normal mode.
//
// Plug the device with this personality, then attach it. The bus events are signalled on the thread
// that created the emulator, where a test plays the part of the discovery library.
class BootloaderEmulator : public QObject, public DevicePersonality
{
    Q_OBJECT

public:
    enum class Phase
    {
        Prepare,
        Install
    };
    struct SlotAnswer
    {
        quint32 state = 3;
        quint32 code = 0;
    };
    struct Interval
    {
        std::chrono::steady_clock::time_point begin;
        std::chrono::steady_clock::time_point end;
    };

    static constexpr quint16 normalProductId = 0x21;
    static constexpr quint16 bootloaderProductId = 0xFE;

    explicit BootloaderEmulator(std::shared_ptr<DevicePersonality> normal, bool inBootloader = false);
    ~BootloaderEmulator() override;

    void attach(const std::shared_ptr<EmulatedHidDevice> &device);
    void handleOutputReport(EmulatedHidDevice &device, const QByteArray &report) override;

    bool inBootloader() const;

    // Reboot behaviour.
    void setReturnDelay(int milliseconds);
    // false: the device leaves on a reboot and never comes back.
    void setReturns(bool returns);
    // false: reboot reports are ignored and the device stays on the bus.
    void setLeavesOnReboot(bool leaves);
    // true: every reboot comes back in the bootloader, the one into the normal firmware too (as
    // when the firmware does not start).
    void setBackInBootloader(bool always);
    QList<quint8> rebootTargets() const;

    // Scripts. Polls after a slot command take these answers in turn, then report ready.
    void scriptSlotAnswers(Phase phase, const QList<SlotAnswer> &answers);
    // Status of the reply to the prepare or install command (0 by default).
    void setCommandStatus(Phase phase, int status);
    // Status of the reply to the block with this index (0 by default); 1 is busy.
    void scriptBlockStatus(int block, int status);
    // No reply at all to the block with this index.
    void dropBlockReply(int block);

    QByteArray receivedImage() const;
    QByteArray installedImage() const;
    QList<quint32> blockOffsets() const;
    int slotPolls() const;
    // Prepare commands received: one for each update run that reached the bootloader.
    int preparations() const;

    // Wire model: each report takes this long to reach the device, and each reply this long to come
    // back, one report at a time each way (0: no delay).
    void setLinkLatency(std::chrono::microseconds latency);
    // Of the last upload, from the start of the first block's transfer to the arrival of the install
    // command: the elapsed time, and the time at least one direction of the link was busy.
    std::chrono::nanoseconds uploadElapsed() const;
    std::chrono::nanoseconds uploadWireTime() const;

signals:
    void leftBus();
    // The device is back on the bus with this product ID.
    void returned(quint16 productId);

private:
    void reboot(EmulatedHidDevice &device, quint8 target);
    void reply(EmulatedHidDevice &device, const QByteArray &report);
    void handleUpdateReport(EmulatedHidDevice &device, const QByteArray &report);

    mutable std::mutex m_mutex;
    std::shared_ptr<DevicePersonality> m_normal;
    std::weak_ptr<EmulatedHidDevice> m_device;
    bool m_inBootloader;
    int m_returnDelayMs = 20;
    bool m_returns = true;
    bool m_leaves = true;
    bool m_backInBootloader = false;
    QList<quint8> m_rebootTargets;

    QMap<Phase, std::deque<SlotAnswer>> m_slotAnswers;
    QMap<Phase, int> m_commandStatus;
    Phase m_phase = Phase::Prepare;
    QMap<int, int> m_blockStatus;
    QList<int> m_droppedBlocks;
    QByteArray m_image;
    QByteArray m_installed;
    QList<quint32> m_offsets;
    int m_slotPolls = 0;
    int m_preparations = 0;

    std::chrono::microseconds m_latency{0};
    std::chrono::steady_clock::time_point m_inFree;
    std::vector<Interval> m_wire;
    std::chrono::steady_clock::time_point m_uploadBegin;
    std::chrono::steady_clock::time_point m_uploadEnd;
};

} // namespace KelvaraRig
