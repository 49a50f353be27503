// The media library's side of movies, built as the module "fieldstaff_video" (see
// video_module.h): nothing here runs before the first movie is probed, exported or made.
#include "platform/media/video_module.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/audio_fifo.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include "platform/foundation/module.h"

namespace platform::media {
namespace {

// Every sound stream written here is stereo at 44.1 kHz: the export resamples whatever the source
// has to this, the sample clips make it directly, and MovieWriter's sample queue and AAC encoder
// are set up for it.
constexpr int kAudioRate = 44100;
constexpr int kAudioChannels = 2;

// The codecs' own chatter (encoder statistics) stays out of the output; errors still show.
[[maybe_unused]] const bool kQuietCodecs = [] {
  // Runs while the module's statics are set up, so the level is lowered before any movie is
  // touched; the setting holds for the whole library in this process.
  av_log_set_level(AV_LOG_ERROR);
  return true;
}();

// Turns a negative library return code into readable text for the error strings below.
std::string avError(int code) {
  char buf[AV_ERROR_MAX_STRING_SIZE] = {};
  av_strerror(code, buf, sizeof buf);
  return buf;
}

// Owns an opened input; a failed open leaves fmt null, so the destructor is right either way.
// open() also reads enough of the file to fill in stream details before any stream is chosen.
struct InputFile {
  AVFormatContext* fmt = nullptr;
  ~InputFile() { avformat_close_input(&fmt); }
  bool open(const std::string& path, std::string* error) {
    int rc = avformat_open_input(&fmt, path.c_str(), nullptr, nullptr);
    if (rc >= 0) rc = avformat_find_stream_info(fmt, nullptr);
    if (rc < 0 && error) *error = "cannot read " + path + ": " + avError(rc);
    return rc >= 0;
  }
};

// Owners for library objects, so every early return below frees what was allocated so far; Frame
// and Packet allocate on construction.
struct CodecContext {
  AVCodecContext* ctx = nullptr;
  ~CodecContext() { avcodec_free_context(&ctx); }
};
struct Frame {
  AVFrame* f = av_frame_alloc();
  ~Frame() { av_frame_free(&f); }
};
struct Packet {
  AVPacket* p = av_packet_alloc();
  ~Packet() { av_packet_free(&p); }
};

// The writing half shared by the export and the sample clips: an H.264 picture stream of a
// fixed size, an optional stereo AAC stream fed through a sample queue, one muxer.
class MovieWriter {
 public:
  // Tears down what open() made; the output's I/O is closed only if avio_open succeeded. A writer
  // dropped before finish() leaves a movie without its trailer.
  ~MovieWriter() {
    if (fifo_) av_audio_fifo_free(fifo_);
    avcodec_free_context(&video_);
    avcodec_free_context(&audio_);
    if (out_) {
      if (opened_) avio_closep(&out_->pb);
      avformat_free_context(out_);
    }
  }

  // Builds in the order the muxer needs: each encoder is opened before its parameters go to its
  // stream, so the stream carries the encoder's headers, and every stream exists before the file
  // is opened and the header written. On failure the error names the step, adding the library's
  // reason when rc is negative; whatever was made is left for the destructor.
  bool open(const std::string& path, int width, int height, AVRational frameRate, bool withAudio,
            std::string* error) {
    auto fail = [&](const std::string& what, int rc) {
      if (error) *error = what + (rc < 0 ? ": " + avError(rc) : std::string());
      return false;
    };
    int rc = avformat_alloc_output_context2(&out_, nullptr, "mov", path.c_str());
    if (rc < 0 || !out_) return fail("no QuickTime muxer", rc);
    // libx264 is asked for by name so the preset and crf options below reach it; any other H.264
    // encoder is the fallback.
    const AVCodec* h264 = avcodec_find_encoder_by_name("libx264");
    if (!h264) h264 = avcodec_find_encoder(AV_CODEC_ID_H264);
    if (!h264) return fail("no H.264 encoder", 0);
    video_ = avcodec_alloc_context3(h264);
    video_->width = width;
    video_->height = height;
    video_->pix_fmt = AV_PIX_FMT_YUV420P;
    // The time base is one frame, so picture pts count frames: at 30/1, frame 90 is three seconds
    // in.
    video_->time_base = av_inv_q(frameRate);
    video_->framerate = frameRate;
    // A key frame about every two seconds: 30/1 gives 60, and 30000/1001 gives 2 * 29 = 58 because
    // the division is integer; the max(1, ...) guards keep a zero denominator or a rate below one
    // from giving a GOP of zero.
    video_->gop_size = 2 * std::max(1, frameRate.num / std::max(1, frameRate.den));
    video_->thread_count = 0;
    // The QuickTime muxer wants codec headers in the stream description, so the encoder is told to
    // produce them as global extradata.
    if (out_->oformat->flags & AVFMT_GLOBALHEADER) video_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(video_->priv_data, "preset", "veryfast", 0);
    av_opt_set(video_->priv_data, "crf", "26", 0);
    if ((rc = avcodec_open2(video_, h264, nullptr)) < 0) return fail("cannot open the H.264 encoder", rc);
    videoStream_ = avformat_new_stream(out_, nullptr);
    // This time base is a request that write_header may change, which is why encode() rescales
    // every packet to the stream's own time base.
    videoStream_->time_base = video_->time_base;
    avcodec_parameters_from_context(videoStream_->codecpar, video_);

    if (withAudio) {
      const AVCodec* aac = avcodec_find_encoder(AV_CODEC_ID_AAC);
      if (!aac) return fail("no AAC encoder", 0);
      audio_ = avcodec_alloc_context3(aac);
      // Planar float, the layout writeSamples and the queue use; a time base of one sample makes
      // audio pts a running sample count.
      audio_->sample_fmt = AV_SAMPLE_FMT_FLTP;
      audio_->sample_rate = kAudioRate;
      av_channel_layout_default(&audio_->ch_layout, kAudioChannels);
      audio_->bit_rate = 96000;
      audio_->time_base = AVRational{1, kAudioRate};
      if (out_->oformat->flags & AVFMT_GLOBALHEADER) audio_->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
      if ((rc = avcodec_open2(audio_, aac, nullptr)) < 0) return fail("cannot open the AAC encoder", rc);
      audioStream_ = avformat_new_stream(out_, nullptr);
      audioStream_->time_base = audio_->time_base;
      avcodec_parameters_from_context(audioStream_->codecpar, audio_);
      // The queue takes samples in whatever amounts they arrive and grows past its first 4096 as
      // needed; drainSamples hands them on in frame-sized pieces.
      fifo_ = av_audio_fifo_alloc(AV_SAMPLE_FMT_FLTP, kAudioChannels, 4096);
    }
    if ((rc = avio_open(&out_->pb, path.c_str(), AVIO_FLAG_WRITE)) < 0) return fail("cannot write " + path, rc);
    // Set as soon as the file exists, so the destructor closes it even if the header cannot be
    // written.
    opened_ = true;
    if ((rc = avformat_write_header(out_, nullptr)) < 0) return fail("cannot start the movie", rc);
    return true;
  }

  AVCodecContext* video() const { return video_; }

  // A picture in the writer's size, YUV 4:2:0, its pts in frames of the frame rate.
  bool writePicture(AVFrame* frame, std::string* error) {
    // Keeps picture pts strictly increasing: if two frames both map to 5, the second goes out as
    // 6. lastVideoPts_ starts at -1 so a first pts of 0 passes unchanged.
    if (frame->pts <= lastVideoPts_) frame->pts = lastVideoPts_ + 1;
    lastVideoPts_ = frame->pts;
    return encode(video_, videoStream_, frame, error);
  }

  // Planar float stereo samples at 44.1 kHz.
  bool writeSamples(uint8_t** planes, int count, std::string* error) {
    // A writer without sound ignores samples, so callers need not check.
    if (!audio_ || count <= 0) return true;
    // A short write means the queue could not grow.
    if (av_audio_fifo_write(fifo_, reinterpret_cast<void**>(planes), count) < count) {
      if (error) *error = "out of memory for sound";
      return false;
    }
    return drainSamples(false, error);
  }

  bool finish(std::string* error) {
    // The order matters: the last partial sound frame goes out, each encoder is flushed with a
    // null frame so its held-back packets are written, and only then does the trailer complete the
    // file.
    if (audio_ && (!drainSamples(true, error) || !encode(audio_, audioStream_, nullptr, error))) return false;
    if (!encode(video_, videoStream_, nullptr, error)) return false;
    int rc = av_write_trailer(out_);
    if (rc < 0 && error) *error = "cannot finish the movie: " + avError(rc);
    return rc >= 0;
  }

 private:
  bool drainSamples(bool all, std::string* error) {
    // An encoder that reports no frame size is fed 1024 samples at a time. With all false, samples
    // short of a full frame stay queued: 1470 samples in (one 30 fps frame's worth) send one 1024
    // frame and keep 446. With all true the remainder goes out as a final short frame.
    const int frameSize = audio_->frame_size > 0 ? audio_->frame_size : 1024;
    while (av_audio_fifo_size(fifo_) >= frameSize || (all && av_audio_fifo_size(fifo_) > 0)) {
      Frame f;
      f.f->nb_samples = std::min(frameSize, av_audio_fifo_size(fifo_));
      f.f->format = AV_SAMPLE_FMT_FLTP;
      f.f->sample_rate = kAudioRate;
      av_channel_layout_copy(&f.f->ch_layout, &audio_->ch_layout);
      // A new frame each pass, so a buffer the encoder may still hold is never overwritten.
      if (av_frame_get_buffer(f.f, 0) < 0) return false;
      av_audio_fifo_read(fifo_, reinterpret_cast<void**>(f.f->data), f.f->nb_samples);
      // The pts is the number of samples sent before this frame, in the 1/44100 time base.
      f.f->pts = audioPts_;
      audioPts_ += f.f->nb_samples;
      if (!encode(audio_, audioStream_, f.f, error)) return false;
    }
    return true;
  }

  // Sends one frame, or null to flush, then writes every packet the encoder has ready. EAGAIN
  // (needs more input) and EOF (fully flushed) both end the loop as success; any other code fails.
  // The muxer takes the packet's contents on each write, so the one Packet is reused.
  bool encode(AVCodecContext* enc, AVStream* stream, AVFrame* frame, std::string* error) {
    int rc = avcodec_send_frame(enc, frame);
    if (rc < 0) {
      if (error) *error = "cannot encode: " + avError(rc);
      return false;
    }
    Packet pkt;
    while ((rc = avcodec_receive_packet(enc, pkt.p)) >= 0) {
      av_packet_rescale_ts(pkt.p, enc->time_base, stream->time_base);
      pkt.p->stream_index = stream->index;
      if ((rc = av_interleaved_write_frame(out_, pkt.p)) < 0) {
        if (error) *error = "cannot write the movie: " + avError(rc);
        return false;
      }
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
  }

  // The writer owns everything below; open() makes it and only the destructor frees it.
  AVFormatContext* out_ = nullptr;
  bool opened_ = false;
  AVCodecContext* video_ = nullptr;
  AVCodecContext* audio_ = nullptr;
  AVStream* videoStream_ = nullptr;
  AVStream* audioStream_ = nullptr;
  AVAudioFifo* fifo_ = nullptr;
  // The pts of the next audio frame.
  int64_t audioPts_ = 0;
  int64_t lastVideoPts_ = -1;
};

// A black YUV 4:2:0 picture of the writer's size.
bool allocPicture(Frame& f, int width, int height) {
  // 16 for luma and 128 for both chroma planes is black in limited-range YUV; the chroma planes
  // are half size each way in 4:2:0. The export keeps these bars and only scales into the middle.
  f.f->format = AV_PIX_FMT_YUV420P;
  f.f->width = width;
  f.f->height = height;
  if (av_frame_get_buffer(f.f, 0) < 0) return false;
  for (int y = 0; y < height; ++y) std::fill_n(f.f->data[0] + y * f.f->linesize[0], width, 16);
  for (int p = 1; p < 3; ++p)
    for (int y = 0; y < height / 2; ++y) std::fill_n(f.f->data[p] + y * f.f->linesize[p], width / 2, 128);
  return true;
}

// Rounds to the nearest even number, at least 2, since 4:2:0 needs even sizes: 359.6 gives 360 and
// 0.7 gives 2.
int even(double v) { return std::max(2, static_cast<int>(std::lround(v / 2)) * 2); }

// Decodes the movie's streams and hands every decoded frame to `onFrame`.
struct Decoder {
  CodecContext ctx;
  int stream = -1;
  // Picks the library's best stream of the type and opens a decoder for it, returning false when
  // there is none or no decoder opens; the export then fails for pictures but only drops the
  // sound. pkt_timebase gives frame times in the stream's time base.
  bool open(AVFormatContext* fmt, AVMediaType type) {
    const AVCodec* codec = nullptr;
    stream = av_find_best_stream(fmt, type, -1, -1, &codec, 0);
    if (stream < 0 || !codec) return false;
    ctx.ctx = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(ctx.ctx, fmt->streams[stream]->codecpar);
    ctx.ctx->thread_count = 0;
    ctx.ctx->pkt_timebase = fmt->streams[stream]->time_base;
    return avcodec_open2(ctx.ctx, codec, nullptr) >= 0;
  }
};

// The first picture stream that is not attached cover art gives the size and codec, and the first
// sound stream gives the sound codec; an unreadable file gives the default info with valid false.
MovieInfo probe(const std::string& path) {
  MovieInfo info;
  InputFile in;
  if (!in.open(path, nullptr)) return info;
  for (unsigned i = 0; i < in.fmt->nb_streams; ++i) {
    const AVCodecParameters* par = in.fmt->streams[i]->codecpar;
    if (par->codec_type == AVMEDIA_TYPE_VIDEO && !(in.fmt->streams[i]->disposition & AV_DISPOSITION_ATTACHED_PIC) &&
        !info.valid) {
      info.valid = true;
      info.width = par->width;
      info.height = par->height;
      info.videoCodec = avcodec_get_name(par->codec_id);
    } else if (par->codec_type == AVMEDIA_TYPE_AUDIO && !info.hasAudio) {
      info.hasAudio = true;
      info.audioCodec = avcodec_get_name(par->codec_id);
    }
  }
  // The container duration is in AV_TIME_BASE units (microseconds); when unknown it stays 0.
  if (in.fmt->duration != AV_NOPTS_VALUE) info.duration = static_cast<double>(in.fmt->duration) / AV_TIME_BASE;
  return info;
}

ExportStatus transcode(const std::string& source, const std::string& destination, int width, int height,
                            const std::atomic<bool>* cancel, std::string* error) {
  // result() deletes the destination for every outcome but Completed and is used wherever the
  // writer may already have made the file.
  auto cancelled = [&] { return cancel && cancel->load(); };
  auto result = [&](ExportStatus s) {
    if (s != ExportStatus::Completed) {
      std::error_code ec;
      std::filesystem::remove(destination, ec);
    }
    return s;
  };
  // A session cancelled before its job ran ends without opening the source.
  if (cancelled()) return ExportStatus::Cancelled;
  InputFile in;
  if (!in.open(source, error)) return ExportStatus::Failed;
  Decoder video, audio;
  if (!video.open(in.fmt, AVMEDIA_TYPE_VIDEO)) {
    if (error) *error = "no picture stream in " + source;
    return ExportStatus::Failed;
  }
  // Sound that cannot be decoded is dropped instead of failing the export.
  const bool withAudio = audio.open(in.fmt, AVMEDIA_TYPE_AUDIO);
  AVStream* vin = in.fmt->streams[video.stream];
  AVRational rate = av_guess_frame_rate(in.fmt, vin, nullptr);
  // An unknown rate, or one above 60, falls back to 30 fps; a 120 fps source then gets the 1/30
  // time base, so several of its frames map to one pts and writePicture pushes them forward.
  if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) > 60) rate = AVRational{30, 1};

  MovieWriter out;
  if (!out.open(destination, width, height, rate, withAudio, error)) return result(ExportStatus::Failed);

  SwrContext* swr = nullptr;
  if (withAudio) {
    AVChannelLayout inLayout;
    // A source layout with no channel order gets the default one for its channel count (at least
    // one), so the resampler has a layout to mix from.
    if (audio.ctx.ctx->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
      av_channel_layout_default(&inLayout, std::max(1, audio.ctx.ctx->ch_layout.nb_channels));
    else
      av_channel_layout_copy(&inLayout, &audio.ctx.ctx->ch_layout);
    AVChannelLayout outLayout;
    av_channel_layout_default(&outLayout, kAudioChannels);
    int rc = swr_alloc_set_opts2(&swr, &outLayout, AV_SAMPLE_FMT_FLTP, kAudioRate, &inLayout,
                                 audio.ctx.ctx->sample_fmt, audio.ctx.ctx->sample_rate, 0, nullptr);
    // The layouts were only needed to set up the resampler and are released either way.
    av_channel_layout_uninit(&inLayout);
    av_channel_layout_uninit(&outLayout);
    if (rc < 0 || swr_init(swr) < 0) {
      swr_free(&swr);
      if (error) *error = "cannot convert the sound";
      return result(ExportStatus::Failed);
    }
  }
  // The guards hold references, not copies, so at return they free whatever context the pointer
  // then holds, including one that sws_getCachedContext replaced.
  struct SwrGuard {
    SwrContext*& s;
    ~SwrGuard() { swr_free(&s); }
  } swrGuard{swr};

  // The picture fitted into the output, centred on even pixels.
  Frame picture;
  // One output frame serves every picture: its black bars are filled once and only the middle box
  // is overwritten.
  if (!allocPicture(picture, width, height)) return result(ExportStatus::Failed);
  SwsContext* sws = nullptr;
  struct SwsGuard {
    SwsContext*& s;
    ~SwsGuard() { sws_freeContext(s); }
  } swsGuard{sws};
  int fitW = 0, fitH = 0, offX = 0, offY = 0;

  auto putPicture = [&](AVFrame* f) -> bool {
    // Frames without a size are skipped.
    if (f->width <= 0 || f->height <= 0) return true;
    // The box is sized from the first frame only: 1920x1080 into 640x480 gives r = 1/3, a 640x360
    // box at offY 60; 1080x1920 gives r = 0.25, a 270x480 box at offX 370/2 = 185 rounded down to
    // 184, so the chroma offset offX/2 is whole.
    if (!sws || fitW == 0) {
      const double r = std::min(double(width) / f->width, double(height) / f->height);
      fitW = std::min(width, even(f->width * r));
      fitH = std::min(height, even(f->height * r));
      offX = (width - fitW) / 2 / 2 * 2;
      offY = (height - fitH) / 2 / 2 * 2;
    }
    // The scaler is reused while the source size and format stay the same and rebuilt when they
    // change; the box keeps its size.
    sws = sws_getCachedContext(sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), fitW, fitH,
                               AV_PIX_FMT_YUV420P, SWS_BILINEAR, nullptr, nullptr, nullptr);
    if (!sws) return false;
    // If the encoder still references the buffer, this copies it, bars included, into a new one so
    // an earlier picture is not changed under it.
    if (av_frame_make_writable(picture.f) < 0) return false;
    // The planes start at the box's corner, chroma offsets halved for 4:2:0; the full frame
    // linesize keeps each scaled row inside the box.
    uint8_t* dst[3] = {picture.f->data[0] + offY * picture.f->linesize[0] + offX,
                       picture.f->data[1] + offY / 2 * picture.f->linesize[1] + offX / 2,
                       picture.f->data[2] + offY / 2 * picture.f->linesize[2] + offX / 2};
    sws_scale(sws, f->data, f->linesize, 0, f->height, dst, picture.f->linesize);
    // Times count from the stream's start and are rescaled to frames: at 1/90000 a time of 6000
    // becomes pts 2 at 30 fps. With no time at all, pts 0 is sent and writePicture moves it past
    // the previous picture.
    int64_t ts = f->best_effort_timestamp;
    if (ts == AV_NOPTS_VALUE) ts = f->pts;
    if (vin->start_time != AV_NOPTS_VALUE && ts != AV_NOPTS_VALUE) ts -= vin->start_time;
    picture.f->pts = ts == AV_NOPTS_VALUE ? 0 : av_rescale_q(ts, vin->time_base, out.video()->time_base);
    return out.writePicture(picture.f, error);
  };
  // Converts one decoded sound frame, or with null what the resampler still holds, into stereo
  // float at 44.1 kHz for the writer's queue. swr_get_out_samples bounds what can come out and so
  // sizes the buffer; got is what did.
  auto putSound = [&](AVFrame* f) -> bool {
    const int room = swr_get_out_samples(swr, f ? f->nb_samples : 0);
    if (room <= 0) return true;
    uint8_t** buf = nullptr;
    if (av_samples_alloc_array_and_samples(&buf, nullptr, kAudioChannels, room, AV_SAMPLE_FMT_FLTP, 0) < 0)
      return false;
    const int got = swr_convert(swr, buf, room, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                                f ? f->nb_samples : 0);
    const bool ok = got < 0 ? false : out.writeSamples(buf, got, error);
    // buf[0] is the single allocation behind both planes; buf is the array of plane pointers.
    av_freep(&buf[0]);
    av_freep(&buf);
    return ok;
  };
  // Sends a packet (or the end, null) to its decoder and passes on every frame it gives.
  auto decode = [&](Decoder& d, AVPacket* pkt, bool isVideo) -> bool {
    // A real packet the decoder refuses is skipped and the export goes on; a refused flush still
    // drains what the decoder holds.
    if (avcodec_send_packet(d.ctx.ctx, pkt) < 0 && pkt) return true;  // a damaged packet is skipped
    Frame f;
    int rc;
    while ((rc = avcodec_receive_frame(d.ctx.ctx, f.f)) >= 0) {
      const bool ok = isVideo ? putPicture(f.f) : putSound(f.f);
      // Each frame is released before the next receive; a failed write stops the export at once.
      av_frame_unref(f.f);
      if (!ok) return false;
    }
    return rc == AVERROR(EAGAIN) || rc == AVERROR_EOF;
  };

  Packet pkt;
  int rc;
  // Packets come in file order, with a cancel check before each; packets of streams other than the
  // two chosen are only released.
  while ((rc = av_read_frame(in.fmt, pkt.p)) >= 0) {
    if (cancelled()) return result(ExportStatus::Cancelled);
    bool ok = true;
    if (pkt.p->stream_index == video.stream) ok = decode(video, pkt.p, true);
    else if (withAudio && pkt.p->stream_index == audio.stream) ok = decode(audio, pkt.p, false);
    av_packet_unref(pkt.p);
    if (!ok) {
      // A more specific message already set by the writer is kept.
      if (error && error->empty()) *error = "cannot transcode " + source;
      return result(ExportStatus::Failed);
    }
  }
  // The read loop should end on EOF; any other code is a read error.
  if (rc != AVERROR_EOF) {
    if (error) *error = "cannot read " + source + ": " + avError(rc);
    return result(ExportStatus::Failed);
  }
  if (cancelled()) return result(ExportStatus::Cancelled);
  // At the end the decoders are flushed in turn, then the resampler's remainder, then the writer
  // finishes; only then is the file kept.
  if (!decode(video, nullptr, true) || (withAudio && (!decode(audio, nullptr, false) || !putSound(nullptr))) ||
      !out.finish(error))
    return result(ExportStatus::Failed);
  return ExportStatus::Completed;
}

// Makes the clip frame by frame: a diagonal luma ramp moving 4 pixels a frame, one chroma plane
// cycling with the frame number and the other varying by row, and after each picture one frame's
// worth of tone.
bool writeClip(const std::string& path, double seconds, int width, int height, int fps, bool withSound,
               std::string* error) {
  MovieWriter out;
  // A file left by a failed open is removed here; later failures return false and leave it in
  // place.
  if (!out.open(path, width, height, AVRational{fps, 1}, withSound, error)) {
    std::error_code ec;
    std::filesystem::remove(path, ec);
    return false;
  }
  Frame picture;
  if (!allocPicture(picture, width, height)) return false;
  // 2.5 seconds at 30 fps gives 75 frames, with pts 0 to 74.
  const int frames = static_cast<int>(std::lround(seconds * fps));
  // Integer division: 30 fps gives 1470 samples a frame, and 24 fps gives 1837, 12 samples a
  // second fewer than 44100.
  const int samplesPerFrame = kAudioRate / fps;
  std::vector<float> left(samplesPerFrame), right(samplesPerFrame);
  int64_t sample = 0;
  for (int i = 0; i < frames; ++i) {
    av_frame_make_writable(picture.f);
    for (int y = 0; y < height; ++y) {
      uint8_t* row = picture.f->data[0] + y * picture.f->linesize[0];
      for (int x = 0; x < width; ++x) row[x] = static_cast<uint8_t>((x + y + i * 4) & 0xff);
    }
    for (int p = 1; p < 3; ++p)
      for (int y = 0; y < height / 2; ++y)
        std::fill_n(picture.f->data[p] + y * picture.f->linesize[p], width / 2,
                    static_cast<uint8_t>(p == 1 ? 64 + (i * 2) % 128 : 192 - (y % 64)));
    picture.f->pts = i;
    if (!out.writePicture(picture.f, error)) return false;
    if (withSound) {
      for (int s = 0; s < samplesPerFrame; ++s, ++sample)
        left[s] = right[s] = 0.2f * static_cast<float>(std::sin(2 * M_PI * 440.0 * sample / kAudioRate));
      uint8_t* planes[2] = {reinterpret_cast<uint8_t*>(left.data()), reinterpret_cast<uint8_t*>(right.data())};
      if (!out.writeSamples(planes, samplesPerFrame, error)) return false;
    }
  }
  return out.finish(error);
}

// Hands the module's interface to the functions above; media:: is needed because inside the class
// the member names hide the free functions of the same name.
class Codec final : public VideoCodec {
 public:
  MovieInfo probe(const std::string& path) const override { return media::probe(path); }
  ExportStatus transcode(const std::string& source, const std::string& destination, int width, int height,
                         const std::atomic<bool>* cancel, std::string* error) const override {
    return media::transcode(source, destination, width, height, cancel, error);
  }
  bool writeSampleClip(const std::string& path, double seconds, int width, int height, int fps, bool withSound,
                       std::string* error) const override {
    return writeClip(path, seconds, width, height, fps, withSound, error);
  }
};

}  // namespace
}  // namespace platform::media

// Built once on the first call, thread-safely as a function-local static, and the same object
// serves the rest of the process; VideoCodec's protected destructor keeps callers from deleting
// it.
FIELDSTAFF_MODULE_ENTRY const platform::media::VideoCodec* fieldstaff_video_codec() {
  static const platform::media::Codec codec;
  return &codec;
}
