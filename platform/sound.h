#pragma once
// Short interface sounds. The program names a sound; the player decides how
// (or whether) it is heard, so a machine without audio stays silent.
#include <QString>
#include <QUrl>

#include <memory>

namespace plat {

class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    // Plays a WAV file (a path or a ":/" resource) without waiting for it.
    virtual void play(const QString& wavFile) = 0;
};

// Where a sound name points: "qrc:" for a ":/" resource, a file URL otherwise.
QUrl soundUrl(const QString& wavFile);

SoundPlayer& sounds();
// nullptr restores the real player.
void setSoundPlayer(std::unique_ptr<SoundPlayer> player);

} // namespace plat
