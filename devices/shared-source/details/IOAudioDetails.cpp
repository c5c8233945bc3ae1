/*
 * Hands out references to its port list and selected pointer, so callers fill and change them in
 * place.
 */
#include "IOAudioDetails.h"

namespace Peltrax::DeviceDetail {

IOAudioDetails::IOAudioDetails(QObject *parent) : QObject(parent)
{}

QList<IOAudio *> &IOAudioDetails::inputs()
{
    return m_inputs;
}

void IOAudioDetails::select(IOAudio *&audio)
{
    m_selected = audio;
}

IOAudio *&IOAudioDetails::selected()
{
    return m_selected;
}

} // namespace Peltrax::DeviceDetail
