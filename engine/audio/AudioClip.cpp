/*
 * Builds audio clips from sample vectors or WAV bytes, measures them, and writes them back out as
 * WAV. Loading runs in one direction: LoadWav reads the whole file, ParseWav checks and decodes
 * it, and FromInt16 or FromFloat takes over the decoded samples after Make has checked the layout.
 * Integer samples of up to 16 bits stay 16-bit and the other supported encodings become float, so
 * a clip fills just one of its two vectors. The only state shared between clips is the atomic
 * counter that hands out ids.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <fstream>
#include <optional>

#include "engine/core/Log.h"

namespace Engine {
namespace {

// Both limits are inclusive. ParseWav also uses one above the maximum as a rate that is sure to be
// rejected.
constexpr int kMinFrequency = 1000;
constexpr int kMaxFrequency = 384000;
// A sound effect bigger than this is a mistake (or a hostile file), not something to load.
constexpr size_t kMaxFileBytes = 64u << 20;

constexpr uint16_t kFormatPcm = 1;
constexpr uint16_t kFormatFloat = 3;
// Says that the real encoding sits further on in the 'fmt ' chunk. ParseWav swaps it for the plain
// tag before checking what is supported.
constexpr uint16_t kFormatExtensible = 0xFFFE;

// Starts at 1, so no clip made here carries the default id of 0 until the counter wraps. Being
// atomic, it gives distinct ids to clips created on different threads.
std::atomic<uint64_t> g_nextClipId{1};

// Assembling the value byte by byte works at any alignment and on any host byte order: the bytes
// 34 12 give 0x1234.
uint16_t ReadU16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }
// Each byte is widened to unsigned before shifting, because a top byte of 0x80 or more shifted by
// 24 as an int would run into the sign bit.
uint32_t ReadU32(const uint8_t* p) {
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// Unprintable bytes become '?' so that a damaged chunk tag can still be put in an error message.
std::string ChunkName(const uint8_t* p) {
    std::string s;
    for (int i = 0; i < 4; ++i)
        s += (p[i] >= 32 && p[i] < 127) ? char(p[i]) : '?';
    return s;
}

void PutU16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(uint8_t(v));
    out.push_back(uint8_t(v >> 8));
}
void PutU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}
// Copies exactly four characters and no terminator, so `tag` must have at least four; hence the
// trailing space in "fmt ".
void PutTag(std::vector<uint8_t>& out, const char* tag) { out.insert(out.end(), tag, tag + 4); }

// An empty result means the layout is valid. Channels are checked first, which keeps a count of
// zero away from the modulo below.
std::string LayoutProblem(int channels, int frequency, size_t sampleCount) {
    if (channels != 1 && channels != 2)
        return fmt::format("{} channels; expected 1 (mono) or 2 (stereo)", channels);
    if (frequency < kMinFrequency || frequency > kMaxFrequency)
        return fmt::format("sample rate {} Hz; expected {} to {} Hz", frequency, kMinFrequency,
                           kMaxFrequency);
    if (sampleCount == 0) return "no samples; expected at least one frame";
    if (sampleCount % size_t(channels) != 0)
        return fmt::format("{} samples do not make whole {}-channel frames", sampleCount, channels);
    return {};
}

struct WavFormat {
    uint16_t tag = 0;
    uint16_t channels = 0;
    uint32_t frequency = 0;
    uint16_t blockAlign = 0;
    uint16_t bits = 0;
};

} // namespace

// Creates a clip with everything but its samples; the caller must then set the format and move the
// matching vector in. Six stereo samples, for example, give three frames. Null means the layout
// was refused and the reason logged.
std::shared_ptr<AudioClip> AudioClip::Make(std::string name, int channels, int frequency,
                                           size_t sampleCount) {
    if (auto problem = LayoutProblem(channels, frequency, sampleCount); !problem.empty()) {
        Log::ErrorF("Audio clip '{}': {}", name, problem);
        return nullptr;
    }
    // The constructor is private, so std::make_shared could not reach it.
    auto clip = std::shared_ptr<AudioClip>(new AudioClip());
    clip->_name = std::move(name);
    clip->_channels = channels;
    clip->_frequency = frequency;
    clip->_frames = sampleCount / size_t(channels);
    clip->_id = g_nextClipId++;
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromInt16(std::string name, int channels, int frequency,
                                                std::vector<int16_t> samples) {
    // The size must be read here, before the vector is moved from below.
    auto clip = Make(std::move(name), channels, frequency, samples.size());
    if (!clip) return nullptr;
    clip->_format = SampleFormat::Int16;
    clip->_int16 = std::move(samples);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::FromFloat(std::string name, int channels, int frequency,
                                                std::vector<float> samples) {
    auto clip = Make(std::move(name), channels, frequency, samples.size());
    if (!clip) return nullptr;
    // Infinity counts as not finite, so it turns into silence rather than full scale: 1.5 is
    // stored as 1, but infinity as 0.
    clip->_format = SampleFormat::Float32;
    // Out-of-range or NaN samples would reach the mixer as noise bursts; keep them in [-1, 1].
    for (float& s : samples)
        s = std::isfinite(s) ? std::clamp(s, -1.0f, 1.0f) : 0.0f;
    clip->_float = std::move(samples);
    return clip;
}

// Returns a fresh copy on each call, so avoid it in per-frame code. Dividing by 32768 maps -32768
// to exactly -1, while 32767 lands just under 1.
std::vector<float> AudioClip::GetData() const {
    if (_format == SampleFormat::Float32) return _float;
    std::vector<float> out(_int16.size());
    for (size_t i = 0; i < _int16.size(); ++i)
        out[i] = float(_int16[i]) / 32768.0f;
    return out;
}

float AudioClip::Peak() const {
    float peak = 0;
    for (float s : GetData())
        peak = std::max(peak, std::abs(s));
    return peak;
}

// Takes the root of the mean square over the samples of all channels together: 0.5 and -0.5 give
// sqrt(0.5 / 2) = 0.5. The sum is a double so that long clips do not lose small terms.
float AudioClip::Rms() const {
    auto data = GetData();
    if (data.empty()) return 0;
    double sum = 0;
    for (float s : data)
        sum += double(s) * s;
    return float(std::sqrt(sum / double(data.size())));
}

// ---- WAV ----

std::shared_ptr<AudioClip> AudioClip::ParseWav(std::span<const uint8_t> bytes, std::string name,
                                               std::string& error) {
    error.clear();
    // The length test has to come first, since the comparisons read up to byte 12. The size field
    // in the RIFF header is not consulted; the real buffer length rules instead.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        error = "not a WAV file; expected a RIFF header with the WAVE form type";
        return nullptr;
    }
    std::optional<WavFormat> format;
    std::optional<std::span<const uint8_t>> data;
    size_t pos = 12;
    // Each pass needs a full 8-byte chunk header, so a shorter tail is ignored. The same condition
    // keeps the subtraction for `available` from wrapping below zero.
    while (pos + 8 <= bytes.size()) {
        const uint8_t* head = bytes.data() + pos;
        size_t size = ReadU32(head + 4);
        size_t bodyStart = pos + 8;
        size_t available = bytes.size() - bodyStart;
        bool isData = std::memcmp(head, "data", 4) == 0;
        if (size > available) {
            // Recorders that die mid-write leave the data size too large; keep the frames that exist.
            if (!isData) {
                error = fmt::format("chunk '{}' claims {} bytes but only {} remain; the file is cut short",
                                    ChunkName(head), size, available);
                return nullptr;
            }
            // With the size cut to what exists, the step at the end of the loop reaches the end of
            // the buffer and the walk stops.
            size = available;
        }
        auto body = bytes.subspan(bodyStart, size);
        // Chunks are only collected here and judged after the loop, so 'fmt ' and 'data' may come
        // in either order, and unknown chunks are skipped. If one of them is repeated, the last
        // one wins.
        if (std::memcmp(head, "fmt ", 4) == 0) {
            if (size < 16) {
                error = fmt::format("'fmt ' chunk is {} bytes; expected at least 16", size);
                return nullptr;
            }
            WavFormat f;
            f.tag = ReadU16(body.data());
            f.channels = ReadU16(body.data() + 2);
            f.frequency = ReadU32(body.data() + 4);
            f.blockAlign = ReadU16(body.data() + 12);
            f.bits = ReadU16(body.data() + 14);
            // The sub-format lies at bytes 24 to 39 of the chunk, which is why 40 bytes are
            // required before reading it.
            if (f.tag == kFormatExtensible) {
                if (size < 40) {
                    error = fmt::format("extensible 'fmt ' chunk is {} bytes; expected 40", size);
                    return nullptr;
                }
                f.tag = ReadU16(body.data() + 24); // the sub-format GUID starts with the plain tag
            }
            format = f;
        } else if (isData) {
            data = body;
        }
        // RIFF pads chunks to an even length without counting the pad byte: a 5-byte body is
        // followed by one extra byte, so the next header starts 6 bytes after the body did.
        pos = bodyStart + size + (size & 1);
    }
    if (!format) {
        error = "no 'fmt ' chunk; expected one describing the samples";
        return nullptr;
    }
    if (!data) {
        error = "no 'data' chunk; expected one holding the samples";
        return nullptr;
    }
    const WavFormat& f = *format;
    if (f.tag != kFormatPcm && f.tag != kFormatFloat) {
        error = fmt::format("encoding {} is not supported; expected PCM (1) or IEEE float (3)", f.tag);
        return nullptr;
    }
    bool bitsOk = f.tag == kFormatPcm ? (f.bits == 8 || f.bits == 16 || f.bits == 24 || f.bits == 32)
                                      : (f.bits == 32 || f.bits == 64);
    if (!bitsOk) {
        error = fmt::format("{} bits per sample; expected {}", f.bits,
                            f.tag == kFormatPcm ? "8, 16, 24 or 32 for PCM" : "32 or 64 for float");
        return nullptr;
    }
    // The rate is capped before the conversion because a 32-bit unsigned value may not fit an int:
    // 3000000000 becomes 384001, which is still refused. Passing the channel count as the sample
    // count stands for one whole frame, so only channels and rate are judged here.
    if (auto problem =
            LayoutProblem(f.channels, int(std::min<uint32_t>(f.frequency, kMaxFrequency + 1)), f.channels);
        !problem.empty()) {
        error = problem;
        return nullptr;
    }
    size_t bytesPerSample = f.bits / 8;
    // 24-bit stereo must give 3 * 2 = 6. Since channels and bits are known to be non-zero by now,
    // a matching block align is also non-zero and can be divided by below.
    if (f.blockAlign != bytesPerSample * f.channels) {
        error = fmt::format("block align {} does not match {} channels of {} bits; expected {}", f.blockAlign,
                            f.channels, f.bits, bytesPerSample * f.channels);
        return nullptr;
    }
    // Rounds down, dropping a partial frame at the end: 10 bytes at 4 bytes per frame give 2
    // frames.
    size_t frames = data->size() / f.blockAlign;
    if (frames == 0) {
        error = "the 'data' chunk holds no samples; expected at least one frame";
        return nullptr;
    }
    size_t count = frames * f.channels;
    const uint8_t* p = data->data();
    std::shared_ptr<AudioClip> clip;
    if (f.tag == kFormatPcm && f.bits <= 16) {
        std::vector<int16_t> out(count);
        // 8-bit WAV samples are unsigned with silence at 128, so 0 becomes -32768, 128 becomes 0
        // and 255 becomes 32512. 16-bit samples are signed already and need only their bytes
        // joined.
        for (size_t i = 0; i < count; ++i)
            out[i] = f.bits == 8 ? int16_t((int(p[i]) - 128) << 8) : int16_t(ReadU16(p + 2 * i));
        clip = FromInt16(std::move(name), f.channels, int(f.frequency), std::move(out));
    } else {
        std::vector<float> out(count);
        for (size_t i = 0; i < count; ++i) {
            const uint8_t* s = p + i * bytesPerSample;
            if (f.tag == kFormatFloat && f.bits == 32) {
                uint32_t u = ReadU32(s);
                // Copies the bit pattern; an assignment would convert the integer's numeric value
                // instead.
                std::memcpy(&out[i], &u, 4);
            } else if (f.tag == kFormatFloat) {
                uint64_t u = uint64_t(ReadU32(s)) | (uint64_t(ReadU32(s + 4)) << 32);
                double d;
                std::memcpy(&d, &u, 8);
                out[i] = float(d);
            } else if (f.bits == 24) {
                // Placing the three bytes at the top of the word puts their sign bit in bit 31,
                // and the shift back down then extends it: FF FF FF becomes 0xFFFFFF00 and ends as
                // -1.
                int32_t v =
                    int32_t((uint32_t(s[0]) << 8) | (uint32_t(s[1]) << 16) | (uint32_t(s[2]) << 24)) >> 8;
                out[i] = float(v) / 8388608.0f;
            } else {
                // A double holds all 32 bits exactly, so rounding happens just once, in the final
                // conversion to float.
                out[i] = float(double(int32_t(ReadU32(s))) / 2147483648.0);
            }
        }
        // FromFloat also clamps, so a float file that peaks at 1.5 is flattened to 1 here.
        clip = FromFloat(std::move(name), f.channels, int(f.frequency), std::move(out));
    }
    if (!clip) error = "the samples could not be stored";
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::string& path) {
    // Opening at the end lets tellg report the file size; the position has to be reset before
    // reading.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) {
        Log::ErrorF("Audio clip '{}': the file cannot be opened; expected a readable WAV file", path);
        return nullptr;
    }
    auto end = in.tellg();
    // A failed tellg gives -1, which must be caught before the cast turns it into a huge size.
    if (end < 0 || size_t(end) > kMaxFileBytes) {
        Log::ErrorF("Audio clip '{}': the file is {} bytes; expected at most {} bytes", path,
                    static_cast<long long>(end), kMaxFileBytes);
        return nullptr;
    }
    std::vector<uint8_t> bytes(static_cast<size_t>(end));
    in.seekg(0);
    // An empty file skips the read and goes on to ParseWav, which refuses it as too short for a
    // header.
    if (!bytes.empty() && !in.read(reinterpret_cast<char*>(bytes.data()), std::streamsize(bytes.size()))) {
        Log::ErrorF("Audio clip '{}': reading the file failed", path);
        return nullptr;
    }
    std::string error;
    auto clip = ParseWav(bytes, path, error);
    if (!clip) Log::ErrorF("Audio clip '{}': {}", path, error);
    return clip;
}

// Builds the whole file in memory and writes it in one go, with the sample type unchanged, so a
// 16-bit clip comes back as 16-bit when loaded again.
bool AudioClip::SaveWav(const std::string& path) const {
    bool isFloat = _format == SampleFormat::Float32;
    uint16_t bits = isFloat ? 32 : 16;
    uint16_t blockAlign = uint16_t(_channels * bits / 8);
    uint32_t dataBytes = uint32_t(_frames * blockAlign);
    std::vector<uint8_t> out;
    // The header takes 44 bytes: 12 for RIFF and WAVE, 24 for the 'fmt ' chunk and 8 for the
    // 'data' chunk header.
    out.reserve(44 + dataBytes);
    PutTag(out, "RIFF");
    // The RIFF size leaves out its own tag and size field, so it is 8 less than the file length.
    PutU32(out, 36 + dataBytes);
    PutTag(out, "WAVE");
    PutTag(out, "fmt ");
    PutU32(out, 16);
    PutU16(out, isFloat ? kFormatFloat : kFormatPcm);
    PutU16(out, uint16_t(_channels));
    PutU32(out, uint32_t(_frequency));
    // Bytes per second: 44100 Hz in 16-bit stereo gives 44100 * 4 = 176400.
    PutU32(out, uint32_t(_frequency) * blockAlign);
    PutU16(out, blockAlign);
    PutU16(out, bits);
    PutTag(out, "data");
    PutU32(out, dataBytes);
    if (isFloat) {
        for (float s : _float) {
            uint32_t u;
            std::memcpy(&u, &s, 4);
            PutU32(out, u);
        }
    } else {
        for (int16_t s : _int16)
            PutU16(out, uint16_t(s));
    }
    // Truncation happens on opening, so a write that fails afterwards has already lost the
    // previous contents.
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file || !file.write(reinterpret_cast<const char*>(out.data()), std::streamsize(out.size()))) {
        Log::ErrorF("Audio clip '{}': cannot write '{}'", _name, path);
        return false;
    }
    return true;
}

} // namespace Engine
