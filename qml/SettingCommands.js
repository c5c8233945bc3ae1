.pragma library

// The text of every setting command the window sends to the room switcher, one line each, ended by
// CR LF. Numbers go out in decimal; free texts as typed, less any control character, so a pasted
// line break can never end the command early and start another.

function number(value) {
    return Math.trunc(Number(value)).toString();
}

function flag(on) {
    return on ? "1" : "0";
}

function freeText(text) {
    return String(text === undefined || text === null ? "" : text).replace(/[\x00-\x1F\x7F]/g, "");
}

function line(text) {
    return text + "\r\n";
}

// Operation mode: 0 room PC with BYOD content sharing, 1 BYOM, 2 custom.
function operationMode(mode) {
    return line("OPMODE " + number(mode));
}

// Switching modes: 0 automatic, 1 manual, 2 manual with fallback.
function displaySwitchingMode(mode) {
    return line("DISPLAYSWMODE " + number(mode));
}

function shareSwitchingMode(mode) {
    return line("SHARESWMODE " + number(mode));
}

function usbHostSwitchingMode(mode) {
    return line("USBHOSTSWMODE " + number(mode));
}

// USB hosts: 0 room PC, 1 laptop USB-C, 2 laptop USB-B, 3 off.
function usbHost(host) {
    return line("USBHOST " + number(host));
}

function usbc4k60(on) {
    return line("USBC4K60EN " + flag(on));
}

// The host's whole power mask: bit 1 "USB #1", 2 "USB #2", 4 "USB #3".
function usbDevicePower(host, mask) {
    return line("USBDEVEN " + number(host) + " " + number(mask));
}

// Video inputs: 0 room PC, 1 laptop USB-C, 2 laptop HDMI.
function hdcp(input, setting) {
    return line("HDCPCTL " + number(input) + " " + number(setting));
}

function edidMode(input, mode) {
    return line("EDID " + number(input) + " " + number(mode));
}

// Output sources: the video input numbers, 3 off.
function displaySource(source) {
    return line("DISPLAYSRC " + number(source));
}

function shareSource(source) {
    return line("SHARESRC " + number(source));
}

function cecPower(on) {
    return line("CECPOWER " + flag(on));
}

function cecVolumeUp() {
    return line("CECVOLUP");
}

function cecVolumeDown() {
    return line("CECVOLDOWN");
}

function cecToggleMute() {
    return line("CECTOGGLEMUTE");
}

function autoCecPower(on) {
    return line("AUTOHDMICECPWR " + flag(on));
}

function telnet(on) {
    return line("TELNETEN " + flag(on));
}

function http(on) {
    return line("HTTPEN " + flag(on));
}

function networkDhcp() {
    return line("NETWORK dhcp");
}

function networkStatic(address, mask, gateway) {
    return line("NETWORK static " + freeText(address) + " " + freeText(mask) + " " + freeText(gateway));
}

// Baud rates: 0 9600, 1 19200, 2 38400, 3 115200.
function baudRate(rate) {
    return line("BAUDRATE " + number(rate));
}

// GPI input 1 or 2 and its function 0 to 4.
function gpiFunction(input, fn) {
    return line("GPICFG " + number(input) + " 0 " + number(fn));
}

// VOUT levels: 0 controlled by firmware, 1 logic-low, 2 logic-high.
function vout(level) {
    return line("VOUT " + number(level));
}

function factoryReset() {
    return line("RSTR");
}

function hostName(name) {
    return line("HOSTNAME " + freeText(name));
}

function reboot() {
    return line("REBOOT");
}

// The setting a command changes, as the pages name it; empty for a command that changes none.
function settingName(command) {
    const words = String(command).trim().split(" ");
    const inputs = { "0": "Room PC", "1": "Laptop USB-C", "2": "Laptop HDMI" };
    const hosts = { "0": "Room PC", "1": "Laptop USB-C", "2": "Laptop USB-B", "3": "No host" };
    switch (words[0]) {
    case "OPMODE":
        return qsTr("Operation mode");
    case "DISPLAYSWMODE":
        return qsTr("DISPLAY switching mode");
    case "SHARESWMODE":
        return qsTr("SHARE switching mode");
    case "USBHOSTSWMODE":
        return qsTr("USB switching mode");
    case "USBHOST":
        return qsTr("Selected USB host");
    case "USBC4K60EN":
        return qsTr("USB-C 4K60 support");
    case "USBDEVEN":
        return qsTr("USB devices power control, %1").arg(hosts[words[1]] ?? words[1]);
    case "HDCPCTL":
        return qsTr("HDCP, %1").arg(inputs[words[1]] ?? words[1]);
    case "EDID":
        return qsTr("EDID mode, %1").arg(inputs[words[1]] ?? words[1]);
    case "DISPLAYSRC":
        return qsTr("DISPLAY source");
    case "SHARESRC":
        return qsTr("SHARE source");
    case "AUTOHDMICECPWR":
        return qsTr("Automatic CEC power");
    case "TELNETEN":
        return qsTr("Telnet connection");
    case "HTTPEN":
        return qsTr("HTTP server");
    case "NETWORK":
        return words[1] === "dhcp" ? qsTr("IP mode DHCP") : qsTr("Static IP address");
    case "BAUDRATE":
        return qsTr("Baud rate");
    case "GPICFG":
        return qsTr("GPI%1").arg(words[1]);
    case "VOUT":
        return qsTr("VOUT");
    default:
        return "";
    }
}

// The four numbers of a dotted IPv4 address, each 0 to 255 and written without leading zeros (a
// device may read 010 as octal); null for any other text, a blank or a sign included.
function octets(text) {
    const match = /^(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})\.(0|[1-9][0-9]{0,2})$/.exec(String(text));
    if (!match)
        return null;
    const numbers = match.slice(1).map(Number);
    return numbers.every(n => n <= 255) ? numbers : null;
}

// A subnet mask: an address whose bits are ones from the top, then zeros, with at least one one.
function isSubnetMask(text) {
    const numbers = octets(text);
    if (!numbers)
        return false;
    const bits = numbers.reduce((value, n) => value * 256 + n, 0);
    const zeros = Math.pow(2, 32) - 1 - bits;
    // The zeros below the ones form 2^k - 1 exactly when adding one leaves no bit of them set.
    return bits !== 0 && (zeros & (zeros + 1)) === 0;
}

// The fields of the static address form that cannot be sent: "address", "mask", "gateway".
function staticNetworkFaults(address, mask, gateway) {
    const faults = [];
    if (!octets(address))
        faults.push("address");
    if (!isSubnetMask(mask))
        faults.push("mask");
    if (!octets(gateway))
        faults.push("gateway");
    return faults;
}
