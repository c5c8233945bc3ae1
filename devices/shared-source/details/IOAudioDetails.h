/*
 * Holds audio-port pointers and a selected one for QML; both properties are CONSTANT, so QML reads
 * them once and does not see later changes.
 */
#pragma once

#include "DeviceDetailExport.h"
#include "IOAudio.h"

#include <QList>
#include <QObject>

namespace Peltrax::DeviceDetail {

// List of audio ports (not owned) and the selected one.
class DEVICE_DETAIL_EXPORT IOAudioDetails : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QList<Peltrax::DeviceDetail::IOAudio *> inputs READ inputs CONSTANT)
    Q_PROPERTY(Peltrax::DeviceDetail::IOAudio *selected READ selected CONSTANT)

public:
    explicit IOAudioDetails(QObject *parent = nullptr);

    QList<IOAudio *> &inputs();
    // Copies the pointer; the reference parameter itself is never written.
    void select(IOAudio *&audio);
    IOAudio *&selected();

private:
    QList<IOAudio *> m_inputs;
    // Null until select is called.
    IOAudio *m_selected = nullptr;
};

} // namespace Peltrax::DeviceDetail
