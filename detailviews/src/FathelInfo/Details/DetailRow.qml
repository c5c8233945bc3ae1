import QtQml

// One row of a detail view, internal to the module: our label and the device's value, shown level
// with it (DetailsView lays the rows out).
QtObject {
    required property string label
    property string value
}
