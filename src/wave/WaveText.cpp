#include "WaveText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QString>

#include <cerrno>
#include <cstring>

#include "CProfile.h"
#include "TextFormat.h"

namespace vardex {

std::string waveText(const std::uint8_t (&wave)[kWaveSamples]) {
    std::string text;
    text.reserve(kWaveSamples * 6 + kWaveSamples / 20);
    for (int i = 0; i < kWaveSamples; ++i) {
        if (i != 0 && i % 20 == 0)
            text += '\n';
        text += strprintf("%4d  ", int(wave[i]));
    }
    return text;
}

namespace {

// Why the flush of the last write failed: the system's reason (errno was cleared before it),
// as the file's own error text says nothing when part of the buffer went out.
std::string writeFailure(const QSaveFile& file) {
    const int err = errno;
    return err != 0 ? std::string(std::strerror(err)) : file.errorString().toStdString();
}

} // namespace

QString waveTextFilePath(const QString& chosenPath) {
    const QFileInfo chosen(chosenPath);
    return QDir(chosen.path()).filePath(chosen.completeBaseName() + QStringLiteral(".txt"));
}

WaveTextResult writeWaveTextFile(const CProfile* profile, const QString& path, std::string* error) {
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        if (error)
            *error = file.errorString().toStdString();
        return WaveTextResult::CannotOpen;
    }
    const MeasPoint* point = profile ? profile->currentPointOrNull() : nullptr;
    if (point) {
        const std::string text = waveText(point->wave);
        if (file.write(text.data(), qint64(text.size())) != qint64(text.size())) {
            if (error)
                *error = file.errorString().toStdString();
            file.cancelWriting();
            return WaveTextResult::WriteFailed;
        }
    }
    // A write the buffer held back and the disk then refused shows only here; commit alone
    // would put the part written in place of the old file.
    errno = 0;
    if (!file.flush()) {
        if (error)
            *error = writeFailure(file);
        file.cancelWriting();
        return WaveTextResult::WriteFailed;
    }
    if (!file.commit()) {
        if (error)
            *error = file.errorString().toStdString();
        return WaveTextResult::WriteFailed;
    }
    return WaveTextResult::Written;
}

} // namespace vardex
