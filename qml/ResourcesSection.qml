import QtQuick
import QtQuick.Controls
import KelvaraModule

// Links to the maker's documents about the room switcher, in three drop-down menus.
Item {
    id: root

    // Each flag drives its button's chevron and whether the next click opens or closes; it is not
    // bound to the menu's real visibility.
    property bool isDropDownMenuGuideOpened: false
    property int selectedMenuItemGuideButtonIndex: -1
    property bool isDropDownMenuCerfifOpened: false
    property int selectedMenuItemCertifButtonIndex: -1
    property bool isDropDownMenuPDCertifOpened: false
    property int selectedMenuItemPDCertifButtonIndex: -1

    function openLink(link: string): void {
        Qt.openUrlExternally(link);
    }

    component DocumentMenuButton: Button {
        id: menuButton

        required property string title
        required property bool opened
        required property int selectedIndex
        required property var documents
        property int buttonWidth: 300
        property alias menu: dropDownMenu

        signal toggled
        signal chosen(int index, string path)

        padding: 0

        FocusFrame {}

        background: Rectangle {
            implicitWidth: menuButton.buttonWidth
            implicitHeight: 45
            color: Style.buttonNotSelectedColor
        }

        // The face covers the whole button: the title, then the chevron in a 32 px box.
        contentItem: Item {
            Text {
                anchors.left: parent.left
                anchors.right: arrowBox.left
                anchors.top: parent.top
                anchors.bottom: parent.bottom
                leftPadding: 10
                verticalAlignment: Text.AlignVCenter
                horizontalAlignment: Text.AlignLeft
                text: menuButton.title
            }

            Item {
                id: arrowBox
                anchors.right: parent.right
                width: 32
                height: parent.height

                Image {
                    objectName: "arrow"
                    anchors.fill: parent
                    fillMode: Image.PreserveAspectFit
                    mipmap: true
                    source: menuButton.opened ? "assets/icons/OpenedMenu.png" : "assets/icons/ClosedMenu.png"
                }
            }
        }

        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: {
                if (menuButton.opened) {
                    dropDownMenu.close();
                    dropDownMenu.opacity = 0;
                } else {
                    dropDownMenu.open();
                    dropDownMenu.opacity = 1;
                }
                menuButton.toggled();
            }
        }

        Menu {
            id: dropDownMenu
            y: menuButton.height
            width: menuButton.width
            opacity: 0
            // The opacity behaviour below is the only fade; the style's own would run on every opening.
            enter: Transition {}
            exit: Transition {}

            background: Rectangle {
                color: "white"
            }

            Behavior on opacity {
                NumberAnimation {
                    duration: 200
                    easing.type: Easing.InOutQuad
                }
            }

            Instantiator {
                model: menuButton.documents

                delegate: MenuItem {
                    required property var modelData

                    text: modelData.title
                    spacing: 0
                }

                // The button owns each separator; without an owner the garbage collector would take it.
                // The item shows and takes its choice through the button, which only the menu reaches.
                onObjectAdded: (index, object) => {
                    const item = object as MenuItem;
                    item.font.bold = Qt.binding(() => menuButton.selectedIndex === index);
                    item.triggered.connect(() => menuButton.chosen(index, menuButton.documents[index].path));
                    if (index > 0)
                        dropDownMenu.insertItem(2 * index - 1, separator.createObject(menuButton));
                    dropDownMenu.insertItem(2 * index, object);
                }
            }
        }

        Component {
            id: separator

            MenuSeparator {
                padding: 0
                leftPadding: 10
                rightPadding: 10

                contentItem: Rectangle {
                    implicitWidth: 200
                    implicitHeight: Style.separatorThickness
                    color: "black"
                }
            }
        }
    }

    Rectangle {
        anchors.fill: parent
        color: Style.section.backgroundColor

        // Where the page is lower than its buttons, they scroll, and the bar shows, also at rest.
        PageScrollView {
            anchors.fill: parent
            clip: true
            ScrollBar.horizontal.policy: ScrollBar.AlwaysOff
            ScrollBar.vertical.policy: flickable.contentHeight > flickable.height ? ScrollBar.AlwaysOn : ScrollBar.AlwaysOff

            Flickable {
                id: flickable
                objectName: "flickable"
                contentWidth: width
                contentHeight: buttons.y + buttons.height + 25
                boundsBehavior: Flickable.StopAtBounds

                // One row of buttons where the page is wide enough, else they wrap.
                Flow {
                    id: buttons
                    x: 15
                    y: 25
                    width: flickable.width - 15
                    spacing: 25

                    DocumentMenuButton {
                        id: guideButton
                        objectName: "guideButton"
                        title: qsTr("GUIDES")
                        opened: root.isDropDownMenuGuideOpened
                        selectedIndex: root.selectedMenuItemGuideButtonIndex
                        documents: [
                            { title: qsTr("JUNIPER - User Guide"), path: "/juniper-user-guide" },
                            { title: qsTr("JUNIPER - Data sheet"), path: "/juniper-sales-sheet" },
                            { title: qsTr("JUNIPER - Brochure"), path: "/juniper-brochure" }
                        ]
                        onToggled: root.isDropDownMenuGuideOpened = !root.isDropDownMenuGuideOpened
                        onChosen: (index, path) => {
                            root.openLink(Style.makerSite + path);
                            root.selectedMenuItemGuideButtonIndex = index;
                            root.isDropDownMenuGuideOpened = false;
                        }
                    }

                    DocumentMenuButton {
                        id: certificationButton
                        objectName: "certificationButton"
                        buttonWidth: 350
                        title: qsTr("DEVICE CERTIFICATIONS")
                        opened: root.isDropDownMenuCerfifOpened
                        selectedIndex: root.selectedMenuItemCertifButtonIndex
                        documents: [
                            { title: qsTr("FCC-CE-RoHS-IEC62368 - Declaration of Conformity"), path: "/fcc-ce-rohs-iec62368-declaration-of-conformity" },
                            { title: qsTr("SoV - Declaration of Volatility"), path: "/sov-declaration-of-volatility" },
                            { title: qsTr("TAA - Declaration of TAA Compliance"), path: "/taa-declaration-of-taa-compliance" },
                            { title: qsTr("RCM - Certificate"), path: "/juniper-rcm-certificate" },
                            { title: qsTr("RCM - Declaration Letter"), path: "/juniper-rcm-declaration-letter" },
                            { title: qsTr("RCM - Letter of Authorization Australia"), path: "/juniper-rcm-letter-of-authorization-australia" },
                            { title: qsTr("NOM – Certificate of conformity"), path: "/juniper-nom-certificate-conformity" }
                        ]
                        onToggled: root.isDropDownMenuCerfifOpened = !root.isDropDownMenuCerfifOpened
                        onChosen: (index, path) => {
                            root.openLink(Style.makerSite + path);
                            root.selectedMenuItemCertifButtonIndex = index;
                            root.isDropDownMenuCerfifOpened = false;
                        }
                    }

                    DocumentMenuButton {
                        id: powerSupplyCertificationButton
                        objectName: "powerSupplyCertificationButton"
                        title: qsTr("POWER SUPPLY CERTIFICATIONS")
                        opened: root.isDropDownMenuPDCertifOpened
                        selectedIndex: root.selectedMenuItemPDCertifButtonIndex
                        documents: [
                            { title: qsTr("FCC -Verification of Compliance"), path: "/juniper-ps-fcc-certification" },
                            { title: qsTr("CE – Declaration of Conformity"), path: "/juniper-ps-ce-certification" },
                            { title: qsTr("CE – Verification of Compliance"), path: "/juniper-ps-ce-certificate" },
                            { title: qsTr("CB – Test Certificate"), path: "/juniper-ps-cb-certification" },
                            { title: qsTr("UL – Certificate"), path: "/juniper-ps-ul-certification" },
                            { title: qsTr("TUV – Certificate"), path: "/juniper-ps-tuv-certification" },
                            { title: qsTr("Test Report"), path: "/juniper-ps-test-report" }
                        ]
                        onToggled: root.isDropDownMenuPDCertifOpened = !root.isDropDownMenuPDCertifOpened
                        onChosen: (index, path) => {
                            root.openLink(Style.makerSite + path);
                            root.selectedMenuItemPDCertifButtonIndex = index;
                            root.isDropDownMenuPDCertifOpened = false;
                        }
                    }
                }
            }
        }
    }
}
