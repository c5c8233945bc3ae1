#pragma once

#include "BridgeCommands.h"
#include "DeviceLogName.h"

#include <QByteArray>
#include <QDeadlineTimer>
#include <QMutex>
#include <QString>

#include <array>
#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <optional>

struct hid_device_;

namespace Kelvara::DeviceLogic {

// The HID report bridge of both device libraries over hidapi, less what each sends its own way (the
// UART text): each request is one 64-byte output report, answered by one input report (interrupt
// read with a 300 ms time-out, or a fetched input report). The mutex covers one report and its
// reply, one raw write or read, and every use of the handle; a busy device's resends each take it
// anew, so that no thread waits behind another's resends.
//
// A handle belongs to the node it was opened on: once the HID path changes, it is closed, and while
// the path is empty (a device that is away has no node) nothing is opened and nothing is sent. What
// the device said of itself (its USB strings) is then what it last said, never a read through a
// node that may be another device's by now.
//
// Linux gives a node whose last handle closed to the next device that enumerates, also before the
// removal of the device that had it is handled. So a node is opened (first, or again after a failed
// exchange closed the handle) only while the USB device on it is the device.
class BridgeCore
{
public:
    // The node a device's descriptor names, and what the device knows of itself: the serial number
    // its hardware shows (empty when it shows none, also when one was entered for it), its location
    // path and its USB IDs.
    struct Node
    {
        QString hidPath;
        QString serialNumber;
        QString locationPath;
        quint16 vendorID = 0;
        quint16 productID = 0;
    };

    // The node and identity that a device library's descriptor gives.
    template<typename Descriptor> static Node nodeOf(const Descriptor &descriptor)
    {
        return {descriptor.hidPath, descriptor.serialNumberEntered ? QString() : descriptor.serialNumber,
                descriptor.hardwareLocationPath, descriptor.vendorID, descriptor.productID};
    }

    static constexpr int UART_READ_LENGTH = BridgeCommands::UART_READ_LENGTH;
    static constexpr int RAW_READ_MAX_LENGTH = 64;
    static constexpr int REPLY_TIMEOUT_MS = 300;
    // Bounds of the waits the device could otherwise stretch without end.
    static constexpr int BUSY_RESEND_LIMIT_MS = 2000;
    static constexpr int RAW_READ_LIMIT_MS = 5000;
    // A reply is waited for in slices of this, so that an abort ends the wait soon after it is asked.
    static constexpr int REPLY_SLICE_MS = 20;
    // The pause before a busy device is asked again, with the mutex free for other threads.
    static constexpr int BUSY_RESEND_PAUSE_MS = 1;

    // The limit over the calling thread's exchanges.
    using DeadlineSource = QDeadlineTimer (*)();
    // Whether the calling thread's exchange is to end now, its reply no longer wanted.
    using AbortSource = bool (*)();

    // node is asked, under the mutex, each time the handle is used. Without a deadline source the
    // exchanges have no limit but their own bounds; without an abort source nothing ends them early.
    explicit BridgeCore(std::function<Node()> node, DeadlineSource deadline = nullptr,
                        AbortSource abort = nullptr);
    ~BridgeCore();

    BridgeCore(const BridgeCore &) = delete;
    BridgeCore &operator=(const BridgeCore &) = delete;

    void open();
    void close();
    bool isOpen() const;
    // Refused (-1, nothing asked of the device) while the device is not open: this never opens it.
    int getInputReport(unsigned char *buffer, int length);
    // Read through the node while there is one; what was last read (or given to rememberStrings)
    // while there is none.
    QString serialNumber() const;
    QString productName() const;
    QString manufacturerName() const;
    // What discovery reported of the device, until the device says otherwise.
    void rememberStrings(const QString &productName, const QString &serialNumber);
    void setInterruptFlag(bool interrupt);

    // The exchange: status byte of the reply, or -1 when the device cannot be opened or the exchange
    // failed. Any result but 0 closes the handle. A busy reply sends the same report again, for at
    // most BUSY_RESEND_LIMIT_MS, letting go of the mutex between two sends.
    int sendMessage(const quint8 *command, int count, quint8 *result, int resultLength);
    // One exchange without result data; true when the device reports it done.
    bool simpleCommand(const quint8 *command, int count);

    bool clearUARTBuffer();
    // 50 bytes, valid on the calling thread until its next uartRead; null when the exchange failed.
    unsigned char *uartRead();
    QString readUARTResponse();
    bool setFX3Register(quint8 reg, quint8 value);
    int getFX3Register(quint8 reg);
    bool setFPGARegister(quint8 reg, quint8 value);
    int getFPGARegister(quint8 reg, quint8 control, short length);
    bool getGpio(quint8 pin, bool *level);
    bool setGpio(quint8 pin, bool level);
    bool setSDIRXRegister(quint8 reg, quint8 value);
    int getSDIRXRegister(quint8 reg, short length);
    bool i2cWrite(quint8 address, quint8 reg, const unsigned char *data, int length);
    int i2cRead(quint8 address, quint8 reg, short length);
    bool spiWrite(quint32 address, const QByteArray &data, bool withHeader);
    // A new array owned by the caller, or null.
    QByteArray *spiRead(quint32 address, quint64 size);
    bool spiErase(int firstSector, int sectorCount);
    bool write(const QByteArray &report);
    // A new array owned by the caller (empty on failure). Gives up, empty, once abort() is true
    // (empty: never), asked between the slices of its wait.
    QByteArray *read(int length, const std::function<bool()> &abort = {});
    // Runs task while no exchange can use the device; a task that changes the HID path leaves the
    // handle closed.
    void runExclusive(const std::function<void()> &task);

private:
    struct HandleCloser
    {
        void operator()(hid_device_ *handle) const;
    };
    using Handle = std::unique_ptr<hid_device_, HandleCloser>;

    enum UsbString
    {
        ProductString,
        SerialNumberString,
        ManufacturerString,
        UsbStringCount
    };

    // The ...Locked functions expect the mutex held.
    void openLocked() const;
    // Whether the USB device on the node is the device, as the system lists the node, else (a node
    // it does not list) as what hidapi reads through handle shows; without a handle, a node the
    // system does not list is left to the look once it is open.
    static bool holdsTheDevice(const Node &node, hid_device_ *handle);
    // The device's name for the log (DeviceLogName.h), empty unless the bridge's device lines are on:
    // logName() takes the mutex, logNameLocked() expects it held.
    DeviceLogName logName() const;
    DeviceLogName logNameLocked() const;
    // Logs, once a path, that its node is another device's.
    void refuseLocked(const QString &path) const;
    // Logs that the device cannot be reached, once until it is reached again or its node changes.
    void sayInaccessibleLocked() const;
    void closeLocked();
    // Closes a handle opened on another node than path names.
    void closeStaleLocked(const QString &path) const;
    QString getHIDInfo(UsbString which) const;
    // One send of request and the read of its reply on the open handle: the reply's status byte,
    // -1 when either failed. The result data is copied unless the device is busy.
    int attemptLocked(const quint8 *request, const QDeadlineTimer &deadline, quint8 *result,
                      int resultLength);
    // A refused request (no command bytes) sends nothing and fails.
    bool send(const BridgeCommands::Command &command);
    bool exchange(const BridgeCommands::Command &command, quint8 *result, int length);
    int readByte(const BridgeCommands::Command &command);

    mutable Handle m_handle;
    // The path the handle was opened on.
    mutable QString m_openPath;
    // The path last found on another device's node, for the log.
    mutable QString m_refusedPath;
    // The node path (empty while the device has none) for which the device was last said to be out
    // of reach; none since it was last reached.
    mutable std::optional<QString> m_inaccessibleSaidFor;
    mutable std::array<QString, UsbStringCount> m_knownStrings;
    mutable QMutex m_mutex;
    quint8 m_sequence = 0;
    bool m_interrupt = false;
    const std::function<Node()> m_node;
    const DeadlineSource m_deadline;
    const AbortSource m_abort;
    // One UART read buffer per calling thread, so that two threads never decode each other's bytes;
    // a map, whose nodes stay where they are when other threads add theirs.
    std::map<Qt::HANDLE, std::array<unsigned char, UART_READ_LENGTH>> m_uartBuffers;
};

} // namespace Kelvara::DeviceLogic
