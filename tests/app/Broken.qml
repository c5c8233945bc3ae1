import QtQuick

Item {
    width: noSuchProperty.width
    NoSuchType {}
}
