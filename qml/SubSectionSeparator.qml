import QtQuick
import QtQuick.Layouts
import KelvaraModule

// The line between two blocks of a menu; pageWidth is the page's width.
Rectangle {
    property real pageWidth: 0

    Layout.preferredWidth: pageWidth - 130
    Layout.preferredHeight: Style.separatorThickness
    Layout.alignment: Qt.AlignLeft | Qt.AlignTop
    Layout.leftMargin: Style.subSectionSeparatorLeftMargin
    Layout.rightMargin: Style.subSectionSeparatorRightMargin
    Layout.topMargin: Style.subSectionSeparatorTopMargin
    color: "#262626"
}
