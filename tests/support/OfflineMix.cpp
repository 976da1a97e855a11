/*
 * Renders a timeline of sound calls into 10 ms blocks of measurements, not into stored audio. Each
 * timed call first renders everything up to its own time with the old state and only then changes
 * that state, so calls must come in time order. Rendering adds the music and the busy channels
 * into a scratch buffer, runs the limiter over the sum and records levels before and after it.
 * Decoded files stay cached for the life of the object, and the music and the channels point into
 * that cache.
 */
#include "support/OfflineMix.h"

#include "engine/audio/AudioLevels.h"
#include "engine/audio/MixFormat.h"
#include "engine/audio/MixerLibrary.h"
#include "engine/platform/AssetSource.h"
#include "engine/platform/Log.h"

#include <algorithm>
#include <cmath>
#include <filesystem>

namespace ck {
namespace {

constexpr int kSides = MixFormat::kChannels;

// QuerySpec returns 0 while no device is open. The format matters because SDL_mixer converts a
// loaded sound to the open device's format, and decoded() reads the result as stereo floats.
bool mixerIsFloatStereo() {
    int rate = 0, channels = 0;
    Uint16 format = 0;
    const MixerLibrary* mix = mixerLibrary();
    return mix && mix->QuerySpec(&rate, &format, &channels) != 0 && rate == MixFormat::kRate &&
           format == MixFormat::kFormat && channels == kSides;
}

} // namespace

// A copy limit of 0 or less becomes the channel count, so it never holds back a copy. There is at
// least one channel slot, even when the options ask for none.
OfflineMix::OfflineMix(std::string assetRoot, Options options)
    : m_assetRoot(std::move(assetRoot)), m_options(options),
      m_voices(options.channels,
               options.copiesPerEffect > 0 ? options.copiesPerEffect : options.channels),
      m_channels(size_t(std::max(options.channels, 1))) {}

OfflineMix::~OfflineMix() = default;

double OfflineMix::seconds() const {
    return double(m_frame) / MixFormat::kRate;
}

int OfflineMix::mostCopies(const std::string& file) const {
    auto it = m_mostCopies.find(file);
    return it == m_mostCopies.end() ? 0 : it->second;
}

// A failure is cached as a null entry, so a bad file is logged and listed in m_missing once,
// however often it is played. The vectors sit behind unique_ptr and are never erased, so the
// pointers handed out survive a rehash of the map.
const std::vector<float>* OfflineMix::decoded(const std::string& file) {
    auto it = m_decoded.find(file);
    if (it != m_decoded.end()) return it->second.get();
    std::unique_ptr<std::vector<float>> samples;
    if (!mixerIsFloatStereo()) {
        logf(LogLevel::Error, "AUDIO", "[%s] offline mix: SDL_mixer is not open in float stereo",
             file.c_str());
    } else {
        std::string path = (std::filesystem::path(m_assetRoot) / file).string();
        SDL_RWops* in = AssetSource::instance().open(path);
        const MixerLibrary* mix = mixerLibrary();
        // The 1 makes SDL_mixer close the stream itself, whether or not the load succeeds.
        if (Mix_Chunk* chunk = in ? mix->LoadWAV_RW(in, 1) : nullptr) {
            const float* data = reinterpret_cast<const float*>(chunk->abuf);
            // alen counts bytes, hence the division. The samples are copied out because FreeChunk
            // releases the buffer.
            samples =
                std::make_unique<std::vector<float>>(data, data + chunk->alen / sizeof(float));
            mix->FreeChunk(chunk);
        }
    }
    if (!samples) m_missing.push_back(file);
    return m_decoded.emplace(file, std::move(samples)).first->second.get();
}

float OfflineMix::channelLevel(float gain) const {
    // Volume times gain becomes a mixer volume and is then divided by the mixer's maximum of 128,
    // so a mixer volume of 64 gives 0.5.
    return float(AudioLevels::mixerVolume(m_effectsVolume * gain)) / MIX_MAX_VOLUME;
}

void OfflineMix::renderTo(double t) {
    // The target is worked out from the start of the timeline, so rounding does not add up over
    // many calls. At 441 frames to 10 ms, 0.0125 s is 551.25 and ends at frame 551. A time already
    // passed renders nothing.
    long long target = std::llround(t * MixFormat::kRate);
    if (target > m_frame) renderFrames(target - m_frame);
}

void OfflineMix::renderFrames(long long frames) {
    const float musicLevel = float(AudioLevels::mixerVolume(m_musicVolume)) / MIX_MAX_VOLUME;
    while (frames > 0) {
        int inBlock = int(m_frame % kBlockFrames);
        if (inBlock == 0) m_blocks.emplace_back();
        // A pass never crosses a block's edge. With 400 frames done and 100 wanted, the first pass
        // takes 41 to fill the block and the next puts 59 into a new one. A block left part full
        // is carried on by the next call.
        int n = int(std::min<long long>(frames, kBlockFrames - inBlock));
        Block& block = m_blocks.back();
        m_scratch.assign(size_t(n) * kSides, 0.0f);

        if (m_music && !m_musicPaused) {
            const std::vector<float>& music = *m_music;
            for (int i = 0; i < n && m_music; ++i) {
                // A frame needs two samples, so a lone one at the end is not played. The size test
                // keeps a looped sound with less than one frame from being read past its end.
                if (m_musicPos + 1 >= music.size()) {
                    if (!m_musicLoop || music.size() < 2) {
                        m_music = nullptr;
                        break;
                    }
                    m_musicPos = 0;
                }
                float l = music[m_musicPos] * musicLevel, r = music[m_musicPos + 1] * musicLevel;
                m_musicPos += kSides;
                m_scratch[size_t(i) * 2] += l;
                m_scratch[size_t(i) * 2 + 1] += r;
                block.musicSquares += double(l) * l + double(r) * r;
            }
        }
        // Paused channels are skipped whole, so their positions hold and they resume where they
        // stopped.
        if (!m_effectsPaused) {
            for (Voice& v : m_channels) {
                if (!v.samples) continue;
                const std::vector<float>& s = *v.samples;
                for (int i = 0; i < n; ++i) {
                    if (v.pos + 1 >= s.size()) {
                        if (!v.loop || s.size() < 2) {
                            // A null pointer marks the channel as free, which is what playEffect
                            // tests when it looks for a place.
                            v.samples = nullptr;
                            break;
                        }
                        v.pos = 0;
                    }
                    float l = s[v.pos] * v.level * v.left, r = s[v.pos + 1] * v.level * v.right;
                    v.pos += kSides;
                    m_scratch[size_t(i) * 2] += l;
                    m_scratch[size_t(i) * 2 + 1] += r;
                    block.effectSquares += double(l) * l + double(r) * r;
                }
            }
        }
        for (float x : m_scratch)
            block.peakBeforeLimit = std::max(block.peakBeforeLimit, std::fabs(x));
        if (m_options.limit) {
            // The limiter rewrites the buffer in place, so the peak of the raw sum has to be taken
            // before this. Its gain is read once per pass.
            m_limiter.process(m_scratch.data(), n);
            block.minGain = std::min(block.minGain, m_limiter.gain());
        }
        // Nothing is clamped here, so peak can go above 1.0; clipped counts samples, left and
        // right separately.
        for (float x : m_scratch) {
            float a = std::fabs(x);
            block.peak = std::max(block.peak, a);
            block.outSquares += double(x) * x;
            block.clipped += a >= 1.0f;
        }
        m_frame += n;
        frames -= n;
    }
}

void OfflineMix::playMusic(double t, const std::string& file, bool loop) {
    renderTo(t);
    // A file that cannot be decoded gives null, which ends the earlier piece and leaves silence.
    m_music = decoded(file);
    m_musicPos = 0;
    m_musicLoop = loop;
}

void OfflineMix::pauseMusic(double t) {
    renderTo(t);
    m_musicPaused = true;
}

void OfflineMix::resumeMusic(double t) {
    renderTo(t);
    m_musicPaused = false;
}

void OfflineMix::setMusicVolume(double t, float volume) {
    renderTo(t);
    m_musicVolume = AudioLevels::clampVolume(volume, "offline music volume");
}

void OfflineMix::playEffect(double t, const std::string& file, bool loop, float pan, float gain) {
    renderTo(t);
    const std::vector<float>* samples = decoded(file);
    if (!samples) return;
    // Rendering up to t has already freed the channels whose sound ended by then. A negative
    // answer means there is no place, and the effect is dropped.
    int ch = m_voices.choose(file, [this](int c) { return m_channels[size_t(c)].samples; });
    if (ch < 0) return;
    AudioLevels::Panning p = AudioLevels::panning(pan);
    Voice& v = m_channels[size_t(ch)];
    v = Voice{samples,
              file,
              0,
              loop,
              AudioLevels::clampVolume(gain, "offline gain"),
              p.left / 255.0f,
              p.right / 255.0f,
              0};
    // Needs the clamped gain just stored, so it follows the assignment.
    v.level = channelLevel(v.gain);
    m_voices.started(ch, file);
    int copies = 0;
    // Counts the new copy too, as its channel is already filled: two still sounding plus this one
    // make 3.
    for (const Voice& other : m_channels)
        copies += other.samples && other.file == file;
    int& most = m_mostCopies[file];
    most = std::max(most, copies);
}

void OfflineMix::stopEffects(double t) {
    renderTo(t);
    for (Voice& v : m_channels)
        v.samples = nullptr;
}

void OfflineMix::pauseEffects(double t) {
    renderTo(t);
    m_effectsPaused = true;
}

void OfflineMix::resumeEffects(double t) {
    renderTo(t);
    m_effectsPaused = false;
}

void OfflineMix::setEffectsVolume(double t, float volume) {
    renderTo(t);
    m_effectsVolume = AudioLevels::clampVolume(volume, "offline effects volume");
    // Sounding effects change at once. The level is worked out afresh from the stored gain, so
    // repeated volume changes do not pile up: gain 0.5 at volume 0.5 always asks for 0.25.
    for (Voice& v : m_channels)
        v.level = channelLevel(v.gain);
}

// Without this, the stretch after the last call would be missing. The final block may cover less
// than 10 ms.
void OfflineMix::finish(double t) {
    renderTo(t);
}

} // namespace ck
