// Encoding in the video encoder module: frames and sound through the encoders, and the packets
// they make into the container, each rescaled to its stream's time base. Builds on the state of
// ffmpeg_internal.h.
#include <algorithm>
#include <cstring>

#include "record/video_module/ffmpeg_internal.h"

namespace tarvel::ffmpeg {

namespace {

// Into the container; the packet is the container's afterwards.
bool Write(State& s, AVPacket* packet, AVRational from, AVStream* stream, std::string& why) {
  // Timestamps arrive in the encoder's units and the muxer wants the stream's: pts 3 at 1/60
  // becomes 768 in a stream of 1/15360.
  av_packet_rescale_ts(packet, from, stream->time_base);
  packet->stream_index = stream->index;
  int err = 0;
  {
    std::lock_guard lock(s.writing);
    err = av_interleaved_write_frame(s.format, packet);
    // The container's output is buffered, so a failed write may show only in the writer's sticky
    // error while the call itself reports success.
    if (err >= 0 && s.format->pb->error < 0) err = s.format->pb->error;
  }
  if (err < 0) {
    why = "writing failed: " + AvError(err);
    return false;
  }
  return true;
}

// The encoder's picture numbered after the repeats written before it.
bool Renumber(State& s, AVPacket* packet, std::string& why) {
  // Renumbering can change the length, so it works on a copy; unit is kept in the state so that
  // its storage is reused from picture to picture.
  s.unit.assign(packet->data, packet->data + packet->size);
  if (!s.numbering->Renumber(s.unit)) {
    why = "encoding failed: the encoder's picture could not be read";
    return false;
  }
  const int size = static_cast<int>(s.unit.size());
  // The encoder may still share the packet's buffer, so it is made private before it is
  // overwritten. Growing comes before the copy and sets the new size; a shorter unit is cut to
  // size below.
  if (av_packet_make_writable(packet) < 0 ||
      (size > packet->size && av_grow_packet(packet, size - packet->size) < 0)) {
    why = "out of memory";
    return false;
  }
  if (size < packet->size) av_shrink_packet(packet, size);
  std::memcpy(packet->data, s.unit.data(), s.unit.size());
  return true;
}

}  // namespace

// Strictly before: with repeats 4, 5 and 8 waiting, a pts of 6 writes 4 and 5 and leaves 8.
bool State::WriteRepeatsBefore(std::int64_t pts, std::string& why) {
  while (!repeats.empty() && repeats.front() < pts) {
    const std::vector<std::uint8_t> repeat = numbering->NextRepeat();
    AVPacket* packet = repeat_packet.get();
    if (av_new_packet(packet, static_cast<int>(repeat.size())) < 0) {
      why = "out of memory";
      return false;
    }
    std::memcpy(packet->data, repeat.data(), repeat.size());
    // Nothing is reordered, so decoding and presentation times are the same.
    packet->pts = packet->dts = repeats.front();
    packet->duration = 1;
    repeats.pop_front();
    if (!Write(*this, packet, video->time_base, video_stream, why)) return false;
  }
  return true;
}

bool State::Drain(AVCodecContext* codec, AVStream* stream, std::string& why) {
  const bool is_video = codec == video.get();
  AVPacket* packet = is_video ? video_packet.get() : audio_packet.get();
  while (true) {
    const int err = avcodec_receive_packet(codec, packet);
    // Wanting more input and being fully flushed both mean that nothing is left to take for now.
    if (err == AVERROR(EAGAIN) || err == AVERROR_EOF) return true;
    if (err < 0) {
      why = "encoding failed: " + AvError(err);
      return false;
    }
    // Repeats go first because both calls advance one count: after frame_num 3, two repeats take 4
    // and 5, and a non-IDR picture then gets 6.
    if (is_video && numbering &&
        (!WriteRepeatsBefore(packet->pts, why) || !Renumber(*this, packet, why)))
      return false;
    if (!Write(*this, packet, codec->time_base, stream, why)) return false;
  }
}

// A null frame starts the flush, and Drain then runs to the encoder's end. Draining after each
// frame keeps the encoder ready to accept the next.
bool State::Send(AVCodecContext* codec, AVStream* stream, const AVFrame* frame, std::string& why) {
  const int err = avcodec_send_frame(codec, frame);
  if (err < 0) {
    why = "encoding failed: " + AvError(err);
    return false;
  }
  return Drain(codec, stream, why);
}

bool State::EncodeAudio(bool at_end, std::string& why) {
  const auto frame_size = static_cast<std::size_t>(audio_frame_size);
  std::size_t at = 0;
  // Positions count floats, two to a sample frame. With a frame size of 1024 and 5000 floats
  // pending, two frames go out and 904 floats stay; at the end those make a last frame of 452. The
  // frame size must be above zero, or the loop would not advance.
  while (pending.size() - at >= 2 * frame_size || (at_end && pending.size() > at)) {
    const std::size_t frames = std::min(frame_size, (pending.size() - at) / 2);
    // The encoder may still hold a reference to the samples sent last, which must not change under
    // it.
    if (av_frame_make_writable(sound.get()) < 0) {
      why = "out of memory";
      return false;
    }
    sound->nb_samples = static_cast<int>(frames);
    const float* in = pending.data() + at;
    switch (audio->sample_fmt) {
      case AV_SAMPLE_FMT_FLTP: {
        auto* l = reinterpret_cast<float*>(sound->data[0]);
        auto* r = reinterpret_cast<float*>(sound->data[1]);
        for (std::size_t i = 0; i < frames; ++i) {
          l[i] = in[2 * i];
          r[i] = in[2 * i + 1];
        }
        break;
      }
      case AV_SAMPLE_FMT_FLT:
        std::memcpy(sound->data[0], in, frames * 2 * sizeof(float));
        break;
      default: {  // S16
        auto* out = reinterpret_cast<std::int16_t*>(sound->data[0]);
        for (std::size_t i = 0; i < 2 * frames; ++i) out[i] = AudioSample16(in[i]);
        break;
      }
    }
    // The pts is the number of sample frames sent before this one: 0, 1024, 2048.
    sound->pts = static_cast<std::int64_t>(audio_samples);
    audio_samples += frames;
    at += 2 * frames;
    if (!Send(audio.get(), audio_stream, sound.get(), why)) return false;
  }
  // Erased once after the loop, so that the remainder is moved only once.
  pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(at));
  return true;
}

}  // namespace tarvel::ffmpeg
