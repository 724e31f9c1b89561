/*
 * Moves 16-bit PCM sound between WAV files, memory and OpenAL buffers. LoadWav reads a whole file,
 * DecodeWav checks and unpacks its chunks, and the constructor uploads the samples to a buffer
 * that the clip owns until it is destroyed. The samples themselves are not kept after the upload.
 * WriteWav goes the other way and needs no audio context.
 */
#include "engine/audio/AudioClip.h"

#include <AL/al.h>
#include <AL/alc.h>

#include <cstring>
#include <fstream>
#include <sstream>

AudioClip::AudioClip(std::string name_, std::vector<int16_t> samples, int channels_, int sampleRate_)
    : name(std::move(name_)), channels(channels_), sampleRate(sampleRate_) {
  // A frame is one sample per channel: 44100 stereo samples are 22050 frames, or 0.5 s at 44100
  // Hz. The integer division drops an incomplete last frame.
  size_t frames = channels > 0 ? samples.size() / (size_t)channels : 0;
  length = sampleRate > 0 ? (float)((double)frames / sampleRate) : 0;
  // Without a current context the clip still has its name and length, but buffer stays 0, which
  // AudioSource::Play reports as nothing to play.
  if (!alcGetCurrentContext()) return;
  alGenBuffers(1, &buffer);
  alBufferData(buffer, channels == 2 ? AL_FORMAT_STEREO16 : AL_FORMAT_MONO16, samples.data(),
               (ALsizei)(frames * (size_t)channels * sizeof(int16_t)), sampleRate);
}

AudioClip::~AudioClip() {
  // A clip may outlive the audio device, and OpenAL calls need a current context, so the delete is
  // then skipped.
  if (buffer && alcGetCurrentContext()) alDeleteBuffers(1, &buffer);
}

namespace {
// The caller must have checked that the bytes exist. memcpy is used because the offset may not be
// aligned for a direct integer read.
uint32_t Read32(const std::string& b, size_t at) {
  uint32_t v;
  std::memcpy(&v, b.data() + at, 4);
  return v;
}
uint16_t Read16(const std::string& b, size_t at) {
  uint16_t v;
  std::memcpy(&v, b.data() + at, 2);
  return v;
}
}  // namespace

bool AudioClip::DecodeWav(const std::string& b, std::vector<int16_t>& samples, int& channels, int& sampleRate,
                          std::string& error) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    error = "not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  // Chunks are walked with their sizes checked against the file, so a damaged header cannot read
  // past the end.
  while (at + 8 <= b.size()) {
    std::string id = b.substr(at, 4);
    uint32_t size = Read32(b, at + 4);
    size_t body = at + 8;
    // The loop condition guarantees body <= b.size(), so this subtraction cannot wrap, whereas
    // body + size could where size_t is 32 bits.
    if (size > b.size() - body) {
      error = "chunk " + id + " runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      // The size test comes first so that both reads stay inside the chunk: the format tag at
      // offset 0 (1 is PCM) and the bits per sample at offset 14.
      if (size < 16 || Read16(b, body) != 1 || Read16(b, body + 14) != 16) {
        error = "only 16-bit PCM is supported";
        return false;
      }
      channels = Read16(b, body + 2);
      sampleRate = (int)Read32(b, body + 4);
      if ((channels != 1 && channels != 2) || sampleRate <= 0) {
        error = "only mono or stereo is supported";
        return false;
      }
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "data before format";
        return false;
      }
      // Halving the byte count drops an odd last byte. Decoding ends at the first data chunk;
      // whatever follows is not looked at.
      samples.resize(size / 2);
      std::memcpy(samples.data(), b.data() + body, samples.size() * 2);
      return true;
    }
    // RIFF chunks are padded to an even size: a 5-byte chunk whose body starts at 20 puts the next
    // header at 26.
    at = body + size + (size & 1);
  }
  error = "no data chunk";
  return false;
}

std::shared_ptr<AudioClip> AudioClip::LoadWav(const std::filesystem::path& file, std::string* error) {
  std::ifstream in(file, std::ios::binary);
  // Stands only when the file cannot be opened; DecodeWav overwrites it on each of its failures.
  std::string reason = "cannot be read";
  if (in) {
    std::ostringstream ss;
    ss << in.rdbuf();
    std::vector<int16_t> samples;
    int channels = 0, rate = 0;
    if (DecodeWav(ss.str(), samples, channels, rate, reason))
      return std::make_shared<AudioClip>(file.stem().string(), std::move(samples), channels, rate);
  }
  if (error) *error = reason;
  return nullptr;
}

bool AudioClip::WriteWav(const std::filesystem::path& file, const std::vector<int16_t>& samples, int channels,
                         int sampleRate) {
  std::ofstream out(file, std::ios::binary);
  auto put32 = [&](uint32_t v) { out.write((const char*)&v, 4); };
  auto put16 = [&](uint16_t v) { out.write((const char*)&v, 2); };
  uint32_t bytes = (uint32_t)(samples.size() * 2);
  out.write("RIFF", 4);
  // 36 is what follows this field before the samples: 4 for WAVE, 8 + 16 for the format chunk and
  // 8 for the data header.
  put32(36 + bytes);
  out.write("WAVEfmt ", 8);
  put32(16);
  put16(1);
  put16((uint16_t)channels);
  put32((uint32_t)sampleRate);
  put32((uint32_t)(sampleRate * channels * 2));
  put16((uint16_t)(channels * 2));
  put16(16);
  out.write("data", 4);
  put32(bytes);
  out.write((const char*)samples.data(), bytes);
  return (bool)out;
}
