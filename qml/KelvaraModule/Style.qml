pragma Singleton
import QtQuick

// Every colour, font size (points) and margin (pixels) that the views use.
QtObject {
    readonly property color fontColor: "#303033"
    readonly property color selectedElementFontColor: "#FFFFFF"
    readonly property color buttonNotSelectedOnOffColor: "#FFFFFF"
    readonly property color buttonNotSelectedColor: "#C6CCD3"
    readonly property color buttonNotSelectedHightlightColor: "#666666"
    readonly property color buttonSelectedColor: "#000000"
    readonly property color buttonTextNotSelectedColor: "#303033"
    readonly property color buttonTextSelectedColor: "#FFFFFF"
    readonly property color buttonTextHightlightedColor: "#FFFFFF"
    readonly property color comboBoxTitleColor: "#F5F5F5"
    readonly property color comboBoxColor: "#FFFFFF"
    readonly property color buttonSecondaryColor: "#C6CCD3"
    readonly property color buttonSecondaryTextColor: "#000000"
    readonly property color errorColor: "red"
    // The keyboard focus's frame: at least 3:1 against the pages' white and grey.
    readonly property color accentColor: "#0B5CD5"
    readonly property color warningColor: "yellow"
    readonly property real menuFontPointSize: 13
    readonly property real menuTextLeftMargin: 42
    readonly property real subSectionTextLeftMargin: 50
    readonly property real subSectionSeparatorLeftMargin: 68
    readonly property real subSectionSeparatorRightMargin: 25
    readonly property real subSectionSeparatorTopMargin: 10
    readonly property real textFieldTopMargin: 10
    readonly property real separatorThickness: 1
    readonly property real defaultRowLeftMargin: 105
    readonly property color menuExpandedColor: "#C6CCD3"
    readonly property real menuExpandedTopMargin: 10
    readonly property color menuNotExpandedColor: "#E9EDF1"
    // A scroll bar's handle on its track: at least 3:1 apart, whatever the bar lies over.
    readonly property color scrollBarHandleColor: "#666666"
    readonly property color scrollBarPressedColor: "#000000"
    readonly property color scrollBarTrackColor: "#FFFFFF"

    // The maker's web site, base of the support link and of the document links.
    readonly property string makerSite: "https://peltrax.example"

    readonly property SectionStyle section: SectionStyle {}
    component SectionStyle: QtObject {
        readonly property color headerColor: "#C6CCD3"
        readonly property double textLineHeight: 1
        readonly property color contentColor: "transparent"
        readonly property color backgroundColor: "#E9EDF1"
        readonly property real headerTextFontPointSize: 14
        readonly property real textFontPointSize: 12
    }

    readonly property MainStyle main: MainStyle {}
    component MainStyle: QtObject {
        readonly property real menuTabEntryFontPointSize: 16
        readonly property real buttonsFontPointSize: 14
        readonly property real generalInfosFontPointSize: 11
        readonly property real generalInfosSectionNameFontPointSize: 13
        readonly property real friendlyNameFontPointSize: 16
        readonly property real detectedDevicesInfosFontPointSize: 12
    }

    readonly property SeparatorStyle separator: SeparatorStyle {}
    component SeparatorStyle: QtObject {
        readonly property color color: "black"
    }

    readonly property DialogStyle dialog: DialogStyle {}
    component DialogStyle: QtObject {
        readonly property real headerTextFontPointSize: 16
        readonly property real contentTextFontPointSize: 16
    }
}
