/*
 * Keeps video port pointers in append order and exposes them to QML as a list property built over
 * m_inputs.
 */
#include "IOVideoDetails.h"

namespace Peltrax::DeviceDetail {

IOVideoDetails::IOVideoDetails(QObject *parent) : QObject(parent)
{}

QQmlListProperty<IOVideo> IOVideoDetails::inputs()
{
    return QQmlListProperty<IOVideo>(this, &m_inputs);
}

void IOVideoDetails::appendInput(IOVideo *input)
{
    m_inputs.append(input);
}

const IOVideo *IOVideoDetails::input(qsizetype index) const
{
    return m_inputs.at(index);
}

qsizetype IOVideoDetails::inputsCount() const
{
    return m_inputs.size();
}

} // namespace Peltrax::DeviceDetail
