import QtQuick
import QtQuick.Controls
import QtTest

Item {
    id: root
    width: 1400
    height: 900

    Loader {
        id: page
        anchors.fill: parent
        active: false
        source: "qrc:/ResourcesSection.qml"
    }

    TestCase {
        name: "ResourcesSection"
        when: windowShown

        readonly property string site: "https://peltrax.example"

        function init() {
            page.active = true;
            tryCompare(page, "status", Loader.Ready);
            waitForRendering(page.item);
            urlRecorder.clear();
        }

        function cleanup() {
            page.active = false;
        }

        function button(name) {
            return findChild(page.item, name);
        }

        function arrowOf(name) {
            return String(findChild(button(name), "arrow").source);
        }

        function openMenu(name) {
            const menu = button(name).menu;
            mouseClick(button(name));
            tryCompare(menu, "opened", true);
            tryCompare(menu, "opacity", 1);
            return menu;
        }

        function test_freshPage() {
            compare(page.item.isDropDownMenuGuideOpened, false);
            compare(page.item.isDropDownMenuCerfifOpened, false);
            compare(page.item.isDropDownMenuPDCertifOpened, false);
            compare(page.item.selectedMenuItemGuideButtonIndex, -1);
            compare(page.item.selectedMenuItemCertifButtonIndex, -1);
            compare(page.item.selectedMenuItemPDCertifButtonIndex, -1);
            for (const name of ["guideButton", "certificationButton", "powerSupplyCertificationButton"]) {
                compare(arrowOf(name), "assets/icons/ClosedMenu.png");
                verify(!button(name).menu.visible);
                tryCompare(findChild(button(name), "arrow"), "status", Image.Ready);
            }
            compare(button("guideButton").width, 300);
            compare(button("certificationButton").width, 350);
            compare(button("powerSupplyCertificationButton").width, 300);
            compare(button("guideButton").height, 45);
            const guideAt = button("guideButton").mapToItem(page.item, 0, 0);
            compare(guideAt.x, 15);
            compare(guideAt.y, 25);
            compare(button("certificationButton").mapToItem(page.item, 0, 0).x, 15 + 300 + 25);
        }

        function test_menuOpensBelowItsButtonWithAFade() {
            const guide = button("guideButton");
            const menu = guide.menu;
            mouseClick(guide);
            tryCompare(menu, "opened", true);
            verify(menu.opacity < 1);
            compare(arrowOf("guideButton"), "assets/icons/OpenedMenu.png");
            compare(menu.width, guide.width);
            compare(menu.y, guide.height);
            compare(menu.x, 0);
            tryCompare(menu, "opacity", 1, 1000);
            compare(menu.count, 3 + 2);
            verify(menu.itemAt(1) instanceof MenuSeparator);

            mouseClick(guide);
            tryCompare(menu, "visible", false);
            compare(arrowOf("guideButton"), "assets/icons/ClosedMenu.png");
            compare(page.item.isDropDownMenuGuideOpened, false);
        }

        // The separators between the entries survive a garbage collection.
        function test_menusKeepTheirSeparators_data() {
            return [
                { tag: "guides", button: "guideButton", documents: 3 },
                { tag: "certifications", button: "certificationButton", documents: 7 },
                { tag: "power supply", button: "powerSupplyCertificationButton", documents: 7 }
            ];
        }

        function test_menusKeepTheirSeparators(data) {
            gc();
            wait(0);
            const menu = openMenu(data.button);
            compare(menu.count, 2 * data.documents - 1);
            for (let i = 1; i < menu.count; i += 2)
                verify(menu.itemAt(i) instanceof MenuSeparator, "separator " + i);
        }

        function test_links_data() {
            const guides = ["/juniper-user-guide", "/juniper-sales-sheet", "/juniper-brochure"];
            const certifications = ["/fcc-ce-rohs-iec62368-declaration-of-conformity", "/sov-declaration-of-volatility", "/taa-declaration-of-taa-compliance", "/juniper-rcm-certificate", "/juniper-rcm-declaration-letter", "/juniper-rcm-letter-of-authorization-australia", "/juniper-nom-certificate-conformity"];
            const supplies = ["/juniper-ps-fcc-certification", "/juniper-ps-ce-certification", "/juniper-ps-ce-certificate", "/juniper-ps-cb-certification", "/juniper-ps-ul-certification", "/juniper-ps-tuv-certification", "/juniper-ps-test-report"];
            const titles = {
                "/juniper-user-guide": "JUNIPER - User Guide",
                "/juniper-sales-sheet": "JUNIPER - Data sheet",
                "/juniper-brochure": "JUNIPER - Brochure",
                "/fcc-ce-rohs-iec62368-declaration-of-conformity": "FCC-CE-RoHS-IEC62368 - Declaration of Conformity",
                "/sov-declaration-of-volatility": "SoV - Declaration of Volatility",
                "/taa-declaration-of-taa-compliance": "TAA - Declaration of TAA Compliance",
                "/juniper-rcm-certificate": "RCM - Certificate",
                "/juniper-rcm-declaration-letter": "RCM - Declaration Letter",
                "/juniper-rcm-letter-of-authorization-australia": "RCM - Letter of Authorization Australia",
                "/juniper-nom-certificate-conformity": "NOM \u2013 Certificate of conformity",
                "/juniper-ps-fcc-certification": "FCC -Verification of Compliance",
                "/juniper-ps-ce-certification": "CE \u2013 Declaration of Conformity",
                "/juniper-ps-ce-certificate": "CE \u2013 Verification of Compliance",
                "/juniper-ps-cb-certification": "CB \u2013 Test Certificate",
                "/juniper-ps-ul-certification": "UL \u2013 Certificate",
                "/juniper-ps-tuv-certification": "TUV \u2013 Certificate",
                "/juniper-ps-test-report": "Test Report"
            };
            const rows = [];
            const add = (button, flag, indexName, paths) => paths.forEach((path, index) => rows.push({
                tag: path,
                button: button,
                flag: flag,
                indexName: indexName,
                index: index,
                path: path,
                title: titles[path]
            }));
            add("guideButton", "isDropDownMenuGuideOpened", "selectedMenuItemGuideButtonIndex", guides);
            add("certificationButton", "isDropDownMenuCerfifOpened", "selectedMenuItemCertifButtonIndex", certifications);
            add("powerSupplyCertificationButton", "isDropDownMenuPDCertifOpened", "selectedMenuItemPDCertifButtonIndex", supplies);
            return rows;
        }

        function test_links(data) {
            const menu = openMenu(data.button);
            const item = menu.itemAt(2 * data.index);
            compare(item.text, data.title);
            verify(!item.font.bold);
            mouseClick(item);
            compare(urlRecorder.urls, [site + data.path]);
            compare(page.item[data.indexName], data.index);
            compare(page.item[data.flag], false);
            tryCompare(menu, "visible", false);
            compare(arrowOf(data.button), "assets/icons/ClosedMenu.png");
            verify(item.font.bold);
        }

        function test_boldFollowsTheLastChoicePerMenu() {
            let menu = openMenu("guideButton");
            mouseClick(menu.itemAt(2));
            tryCompare(menu, "visible", false);
            menu = openMenu("certificationButton");
            mouseClick(menu.itemAt(6));
            tryCompare(menu, "visible", false);

            // The menu kept its opacity, so it shows at once without a fade.
            const guideMenu = button("guideButton").menu;
            mouseClick(button("guideButton"));
            tryCompare(guideMenu, "opened", true);
            compare(guideMenu.opacity, 1);
            verify(guideMenu.itemAt(2).font.bold);
            verify(!guideMenu.itemAt(0).font.bold);
            mouseClick(guideMenu.itemAt(0));
            tryCompare(guideMenu, "visible", false);
            verify(guideMenu.itemAt(0).font.bold);
            verify(!guideMenu.itemAt(2).font.bold);
            verify(button("certificationButton").menu.itemAt(6).font.bold);
            compare(urlRecorder.urls, [site + "/juniper-sales-sheet", site + "/juniper-rcm-certificate", site + "/juniper-user-guide"]);
        }

        function test_escapeLeavesTheFlagSet() {
            const menu = openMenu("powerSupplyCertificationButton");
            keyClick(Qt.Key_Escape);
            tryCompare(menu, "visible", false);
            compare(arrowOf("powerSupplyCertificationButton"), "assets/icons/OpenedMenu.png");

            // The next click only clears the flag; the one after opens the menu with the fade.
            mouseClick(button("powerSupplyCertificationButton"));
            compare(arrowOf("powerSupplyCertificationButton"), "assets/icons/ClosedMenu.png");
            wait(50);
            verify(!menu.visible);
            mouseClick(button("powerSupplyCertificationButton"));
            tryCompare(menu, "opened", true);
            verify(menu.opacity < 1);
            tryCompare(menu, "opacity", 1);
            compare(urlRecorder.urls, []);
        }

        function test_aNewPageStartsClosed() {
            const menu = openMenu("guideButton");
            mouseClick(menu.itemAt(0));
            page.active = false;
            page.active = true;
            tryCompare(page, "status", Loader.Ready);
            compare(page.item.selectedMenuItemGuideButtonIndex, -1);
            compare(arrowOf("guideButton"), "assets/icons/ClosedMenu.png");
        }
    }
}
