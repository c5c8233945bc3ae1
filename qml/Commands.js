.pragma library

// Every setting command the pages send, composed in this one place.

function line(text) {
    return text + "\r\n";
}

// Free text loses CR, LF and every other control character, so it can never end the line early.
function freeText(text) {
    return String(text).replace(/[\x00-\x1f\x7f]/g, "");
}

function onOff(on) {
    return on ? "1" : "0";
}

function telnetEnabled(on) {
    return line("TELNETEN " + onOff(on));
}

function httpEnabled(on) {
    return line("HTTPEN " + onOff(on));
}

function networkDhcp() {
    return line("NETWORK dhcp");
}

function networkStatic(address, mask, gateway) {
    return line("NETWORK static " + freeText(address) + " " + freeText(mask) + " " + freeText(gateway));
}

function baudRate(rate) {
    return line("BAUDRATE " + rate);
}

function gpiConfig(input, mode) {
    return line("GPICFG " + input + " 0 " + mode);
}

function vout(level) {
    return line("VOUT " + level);
}
