/*
 * Plays interface sounds through a replaceable program-wide player. The default player keeps one
 * QSoundEffect per file name, made on first play and reused after that.
 */
#include "platform/sound.h"

#include "platform/replaceable.h"

#include <QCoreApplication>
#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace plat {
namespace {

class EffectPlayer final : public SoundPlayer {
public:
    void play(const QString& wavFile) override
    {
        // operator[] inserts a null pointer for a new name, which the branch below fills through
        // the reference.
        QSoundEffect*& effect = effects_[wavFile];
        if (!effect) {
            effect = new QSoundEffect(QCoreApplication::instance()); // goes with the application
            effect->setSource(soundUrl(wavFile));
            effect->setVolume(0.6f);
        }
        // With no audio device the effect simply never becomes ready: silence, no error.
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> effects_;
};

using Door = Replaceable<SoundPlayer, EffectPlayer>;

} // namespace

QUrl soundUrl(const QString& wavFile)
{
    if (wavFile.startsWith(QLatin1String(":/"))) {
        QUrl url;
        url.setScheme(QStringLiteral("qrc"));
        // mid(1) drops the colon, so ":/sounds/x.wav" becomes the path "/sounds/x.wav" under the
        // qrc scheme.
        url.setPath(wavFile.mid(1));
        return url;
    }
    return QUrl::fromLocalFile(wavFile);
}

SoundPlayer& sounds() { return Door::get(); }

void setSoundPlayer(std::unique_ptr<SoundPlayer> player) { Door::set(std::move(player)); }

} // namespace plat
