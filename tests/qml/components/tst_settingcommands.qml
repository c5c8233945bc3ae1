import QtQuick
import QtTest
import "qrc:/SettingCommands.js" as Commands

// The command composer: free texts lose every control character, so no text can end a command
// early or start another; every command is one line.
TestCase {
    name: "SettingCommands"

    function test_freeTexts_data() {
        return [
            { tag: "name with blanks", text: () => Commands.hostName("Room 12 east"), expected: "HOSTNAME Room 12 east\r\n" },
            { tag: "empty name", text: () => Commands.hostName(""), expected: "HOSTNAME \r\n" },
            { tag: "pasted second command", text: () => Commands.hostName("hall\r\nRSTR"), expected: "HOSTNAME hallRSTR\r\n" },
            { tag: "nul, tab, escape and delete", text: () => Commands.hostName("a\u0000b\tc\u001Bd\u007Fe"), expected: "HOSTNAME abcde\r\n" },
            { tag: "other characters as typed", text: () => Commands.hostName("Salle é ~!"), expected: "HOSTNAME Salle é ~!\r\n" },
            { tag: "static address pasted with a line end", text: () => Commands.networkStatic("1.2.3.4\r\nRSTR", "255.255.255.0", "10.0.0.1"), expected: "NETWORK static 1.2.3.4RSTR 255.255.255.0 10.0.0.1\r\n" },
            { tag: "empty fields keep their blanks", text: () => Commands.networkStatic("", "", ""), expected: "NETWORK static   \r\n" }
        ];
    }

    function test_freeTexts(data) {
        compare(data.text(), data.expected);
    }

    function test_everyCommandIsOneLine() {
        const texts = [Commands.operationMode(2), Commands.displaySwitchingMode(1), Commands.shareSwitchingMode(0), Commands.usbHostSwitchingMode(2), Commands.usbHost(3), Commands.usbc4k60(true), Commands.usbDevicePower(3, 9), Commands.hdcp(0, 3), Commands.edidMode(2, 11), Commands.displaySource(3), Commands.shareSource(1), Commands.cecPower(false), Commands.cecVolumeUp(), Commands.cecVolumeDown(), Commands.cecToggleMute(), Commands.autoCecPower(true), Commands.telnet(false), Commands.http(true), Commands.networkDhcp(), Commands.networkStatic("a\n", "b\r", "c"), Commands.baudRate(3), Commands.gpiFunction(2, 4), Commands.vout(1), Commands.factoryReset(), Commands.hostName("x\ny"), Commands.reboot()];
        for (const text of texts) {
            verify(text.endsWith("\r\n"), text);
            verify(!/[\x00-\x1F\x7F]/.test(text.slice(0, -2)), text);
        }
        compare(Commands.usbDevicePower(3, 9), "USBDEVEN 3 9\r\n");
        compare(Commands.gpiFunction(2, 4), "GPICFG 2 0 4\r\n");
        compare(Commands.usbc4k60(false), "USBC4K60EN 0\r\n");
    }

    // The static address form's fields: four decimal numbers 0 to 255 without leading zeros, the
    // mask's ones from the top; anything else is at fault, so no blank or stray text reaches the
    // command.
    function test_staticNetworkFaults_data() {
        return [
            { tag: "valid", address: "192.168.7.80", mask: "255.255.255.0", gateway: "192.168.7.1", faults: [] },
            { tag: "edges", address: "0.0.0.0", mask: "255.255.255.255", gateway: "255.255.255.255", faults: [] },
            { tag: "shortest mask", address: "10.0.0.1", mask: "128.0.0.0", gateway: "10.0.0.254", faults: [] },
            { tag: "mask after a blank", address: "192.168.7.80 24", mask: "255.255.255.0", gateway: "192.168.7.1", faults: ["address"] },
            { tag: "octet over 255", address: "192.168.7.300", mask: "255.255.255.0", gateway: "192.168.7.1", faults: ["address"] },
            { tag: "leading zero", address: "192.168.7.080", mask: "255.255.255.0", gateway: "192.168.7.1", faults: ["address"] },
            { tag: "five octets", address: "1.2.3.4.5", mask: "255.255.255.0", gateway: "192.168.7.1", faults: ["address"] },
            { tag: "sign", address: "+1.2.3.4", mask: "255.255.255.0", gateway: "-1.2.3.4", faults: ["address", "gateway"] },
            { tag: "all empty", address: "", mask: "", gateway: "", faults: ["address", "mask", "gateway"] },
            { tag: "mask with a gap", address: "10.0.0.1", mask: "255.0.255.0", gateway: "10.0.0.254", faults: ["mask"] },
            { tag: "mask of no bits", address: "10.0.0.1", mask: "0.0.0.0", gateway: "10.0.0.254", faults: ["mask"] },
            { tag: "mask low bit only", address: "10.0.0.1", mask: "0.0.0.1", gateway: "10.0.0.254", faults: ["mask"] },
            { tag: "prefix length", address: "10.0.0.1", mask: "24", gateway: "10.0.0.254", faults: ["mask"] },
            { tag: "gateway with a line end", address: "10.0.0.1", mask: "255.0.0.0", gateway: "10.0.0.254\n", faults: ["gateway"] }
        ];
    }

    function test_staticNetworkFaults(data) {
        compare(Commands.staticNetworkFaults(data.address, data.mask, data.gateway), data.faults);
    }

    // A command the switcher does not take is named by the setting it changes.
    function test_settingName_data() {
        return [
            { tag: "telnet", command: Commands.telnet(true), name: "Telnet connection" },
            { tag: "usb power", command: Commands.usbDevicePower(2, 7), name: "USB devices power control, Laptop USB-B" },
            { tag: "hdcp", command: Commands.hdcp(1, 2), name: "HDCP, Laptop USB-C" },
            { tag: "static address", command: Commands.networkStatic("10.0.0.1", "255.0.0.0", "10.0.0.254"), name: "Static IP address" },
            { tag: "gpi", command: Commands.gpiFunction(2, 4), name: "GPI2" },
            { tag: "no setting", command: Commands.reboot(), name: "" }
        ];
    }

    function test_settingName(data) {
        compare(Commands.settingName(data.command), data.name);
    }
}
