#include "engine/video/VideoDecoder.h"

#include <algorithm>
#include <cmath>
#include <mutex>

#include <fmt/format.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace Engine {
namespace {

// Past this a "video" is a hostile or broken header, not a splash clip.
constexpr int kMaxSide = 8192;
// A stream that keeps refusing packets is broken; give up rather than spin through it.
constexpr int kMaxBadPackets = 64;
constexpr size_t kScalePadding = 256;

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return text;
}

void QuietLibav() {
    // Our own messages name the file and the failure; libav's running commentary on a broken
    // file would only bury them.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_FATAL); });
}

} // namespace

struct VideoDecoder::Impl {
    AVFormatContext* format = nullptr;
    AVCodecContext* codec = nullptr;
    AVPacket* packet = nullptr;
    AVFrame* next = nullptr;
    AVFrame* held = nullptr;
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> scratch;
    int stream = -1;
    int width = 0, height = 0;
    double timeBase = 0;
    double rate = 30;
    double duration = 0;
    int64_t frames = 0;

    bool hasNext = false, hasHeld = false;
    double nextTime = 0, heldTime = 0;
    double origin = 0;
    bool originSet = false;
    double lastTime = -1;
    bool draining = false, ended = false;
    int badPackets = 0;
    std::string error;

    ~Impl() {
        sws_freeContext(scaler);
        av_frame_free(&next);
        av_frame_free(&held);
        av_packet_free(&packet);
        avcodec_free_context(&codec);
        avformat_close_input(&format);
    }

    double TimeOf(const AVFrame* f) {
        int64_t ts = f->best_effort_timestamp;
        double t = ts == AV_NOPTS_VALUE ? lastTime + 1.0 / rate : double(ts) * timeBase;
        if (!originSet) {
            origin = t;
            originSet = true;
        }
        t -= origin;
        // Pictures are shown in the order they come; a timestamp that steps back is a muxing fault.
        if (t <= lastTime) t = lastTime + 1e-6;
        lastTime = t;
        return t;
    }

    void Fail(std::string why) {
        if (error.empty()) error = std::move(why);
        ended = true;
    }

    bool Decode() {
        while (!ended) {
            int r = avcodec_receive_frame(codec, next);
            if (r == 0) {
                nextTime = TimeOf(next);
                hasNext = true;
                return true;
            }
            if (r == AVERROR_EOF) {
                ended = true;
                break;
            }
            if (r != AVERROR(EAGAIN)) {
                Fail(fmt::format("decoding failed: {}", AvError(r)));
                break;
            }
            if (draining) {
                ended = true;
                break;
            }
            r = av_read_frame(format, packet);
            if (r < 0) {
                if (r != AVERROR_EOF) Fail(fmt::format("reading failed: {}", AvError(r)));
                // Whatever the decoder still holds is worth showing.
                avcodec_send_packet(codec, nullptr);
                draining = true;
                ended = false;
                continue;
            }
            if (packet->stream_index == stream) {
                r = avcodec_send_packet(codec, packet);
                if (r < 0 && r != AVERROR(EAGAIN) && ++badPackets > kMaxBadPackets)
                    Fail(fmt::format("the picture data is corrupt: {}", AvError(r)));
                else if (r == 0)
                    badPackets = 0;
            }
            av_packet_unref(packet);
        }
        return false;
    }
};

VideoDecoder::VideoDecoder(std::unique_ptr<Impl> impl) : _impl(std::move(impl)) {}
VideoDecoder::~VideoDecoder() = default;

std::unique_ptr<VideoDecoder> VideoDecoder::Open(const std::string& path, std::string& error) {
    QuietLibav();
    error.clear();
    auto d = std::make_unique<Impl>();
    // Always a local file: the "file:" prefix keeps a name such as "concat:a|b" or "http://..." from
    // being taken for another protocol, and the whitelist stops a playlist inside the file from
    // reaching further than local files.
    const std::string url = "file:" + path;
    AVDictionary* options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int r = avformat_open_input(&d->format, url.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (r < 0) {
        d->format = nullptr;
        if (r == AVERROR(ENOENT))
            error = "no such file";
        else if (r == AVERROR_INVALIDDATA)
            error = "not a video file (nothing in it is a known container)";
        else
            error = fmt::format("cannot open the file: {}", AvError(r));
        return nullptr;
    }
    if ((r = avformat_find_stream_info(d->format, nullptr)) < 0) {
        error = fmt::format("not a readable video container: {}", AvError(r));
        return nullptr;
    }
    const AVCodec* decoder = nullptr;
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (d->stream < 0 || !decoder) {
        error = d->stream == AVERROR_DECODER_NOT_FOUND ? "no decoder for its video codec"
                                                       : "it holds no video stream";
        return nullptr;
    }
    AVStream* st = d->format->streams[d->stream];
    d->codec = avcodec_alloc_context3(decoder);
    if (!d->codec || avcodec_parameters_to_context(d->codec, st->codecpar) < 0) {
        error = "the video stream's parameters are unusable";
        return nullptr;
    }
    // Slice threads only: frame threads would hold pictures back and blur the timing.
    d->codec->thread_count = 2;
    d->codec->thread_type = FF_THREAD_SLICE;
    if ((r = avcodec_open2(d->codec, decoder, nullptr)) < 0) {
        error = fmt::format("the {} decoder refused the stream: {}", decoder->name, AvError(r));
        return nullptr;
    }
    d->width = d->codec->width;
    d->height = d->codec->height;
    if (d->width <= 0 || d->height <= 0 || d->width > kMaxSide || d->height > kMaxSide) {
        error =
            fmt::format("picture size {}x{}; expected 1 to {} pixels a side", d->width, d->height, kMaxSide);
        return nullptr;
    }
    d->timeBase = av_q2d(st->time_base);
    AVRational guessed = av_guess_frame_rate(d->format, st, nullptr);
    if (guessed.num > 0 && guessed.den > 0) d->rate = std::clamp(av_q2d(guessed), 1.0, 240.0);
    if (st->duration != AV_NOPTS_VALUE && st->duration > 0)
        d->duration = double(st->duration) * d->timeBase;
    else if (d->format->duration != AV_NOPTS_VALUE && d->format->duration > 0)
        d->duration = double(d->format->duration) / AV_TIME_BASE;
    d->frames = st->nb_frames > 0 ? st->nb_frames : int64_t(std::llround(d->duration * d->rate));
    d->packet = av_packet_alloc();
    d->next = av_frame_alloc();
    d->held = av_frame_alloc();
    if (!d->packet || !d->next || !d->held) {
        error = "out of memory";
        return nullptr;
    }
    // Proves the file really decodes before anyone waits on it.
    if (!d->Decode()) {
        error = d->error.empty() ? std::string("no picture could be decoded") : d->error;
        return nullptr;
    }
    return std::unique_ptr<VideoDecoder>(new VideoDecoder(std::move(d)));
}

int VideoDecoder::width() const { return _impl->width; }
int VideoDecoder::height() const { return _impl->height; }
double VideoDecoder::frameRate() const { return _impl->rate; }
double VideoDecoder::duration() const { return _impl->duration; }
int64_t VideoDecoder::frameCount() const { return _impl->frames; }
const std::string& VideoDecoder::error() const { return _impl->error; }
bool VideoDecoder::HasHeld() const { return _impl->hasHeld; }
double VideoDecoder::heldTime() const { return _impl->heldTime; }

bool VideoDecoder::Peek(double& time) {
    if (!_impl->hasNext && !_impl->Decode()) return false;
    time = _impl->nextTime;
    return true;
}

void VideoDecoder::Take() {
    if (!_impl->hasNext) return;
    av_frame_unref(_impl->held);
    av_frame_move_ref(_impl->held, _impl->next);
    _impl->hasNext = false;
    _impl->hasHeld = true;
    _impl->heldTime = _impl->nextTime;
}

bool VideoDecoder::ConvertHeld(VideoFrame& out) {
    Impl& d = *_impl;
    if (!d.hasHeld) return false;
    AVFrame* f = d.held;
    if (f->width <= 0 || f->height <= 0) return false;
    // A stream that changes size mid-way is scaled back to the size it announced.
    d.scaler = sws_getCachedContext(d.scaler, f->width, f->height, AVPixelFormat(f->format), d.width,
                                    d.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!d.scaler) {
        d.Fail("its pixel format cannot be converted to RGBA");
        return false;
    }
    // swscale's vector code writes a little past the last pixel, so it draws into a padded
    // buffer and the frame gets an exact copy.
    size_t bytes = size_t(d.width) * size_t(d.height) * 4;
    d.scratch.resize(bytes + kScalePadding);
    uint8_t* planes[4] = {d.scratch.data(), nullptr, nullptr, nullptr};
    int strides[4] = {d.width * 4, 0, 0, 0};
    sws_scale(d.scaler, f->data, f->linesize, 0, f->height, planes, strides);
    out.width = d.width;
    out.height = d.height;
    out.rgba.assign(d.scratch.begin(), d.scratch.begin() + std::ptrdiff_t(bytes));
    out.time = d.heldTime;
    return true;
}

bool VideoDecoder::Rewind() {
    Impl& d = *_impl;
    AVStream* st = d.format->streams[d.stream];
    int64_t start = st->start_time != AV_NOPTS_VALUE ? st->start_time : 0;
    int r = av_seek_frame(d.format, d.stream, start, AVSEEK_FLAG_BACKWARD);
    if (r < 0) {
        d.Fail(fmt::format("rewinding failed: {}", AvError(r)));
        return false;
    }
    avcodec_flush_buffers(d.codec);
    d.hasNext = false;
    d.draining = false;
    d.ended = false;
    d.badPackets = 0;
    d.lastTime = -1;
    d.error.clear();
    return true;
}

} // namespace Engine
