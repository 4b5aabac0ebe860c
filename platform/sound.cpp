#include "platform/sound.h"

#include <QHash>
#include <QSoundEffect>
#include <QUrl>

namespace plat {
namespace {

class EffectPlayer final : public SoundPlayer {
public:
    void play(const QString& wavFile) override
    {
        QSoundEffect*& effect = effects_[wavFile];
        if (!effect) {
            effect = new QSoundEffect;
            effect->setSource(wavFile.startsWith(QLatin1String(":/")) ? QUrl(QLatin1String("qrc") + wavFile)
                                                                     : QUrl::fromLocalFile(wavFile));
            effect->setVolume(0.6f);
        }
        // With no audio device the effect simply never becomes ready: silence, no error.
        effect->play();
    }

private:
    QHash<QString, QSoundEffect*> effects_; // lives as long as the program
};

std::unique_ptr<SoundPlayer>& current()
{
    static std::unique_ptr<SoundPlayer> player = std::make_unique<EffectPlayer>();
    return player;
}

} // namespace

SoundPlayer& sounds() { return *current(); }

void setSoundPlayer(std::unique_ptr<SoundPlayer> player)
{
    current() = player ? std::move(player) : std::make_unique<EffectPlayer>();
}

} // namespace plat
