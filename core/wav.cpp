// SPDX-License-Identifier: MIT
#include "core/wav.h"

namespace torakuni {
namespace {

// Reads and writes 16-bit PCM clips as RIFF bytes in memory. ReadWav walks the chunks in file
// order, keeps the format that ReadFormat accepts and returns at the first "data" chunk, so "fmt "
// must come before it. WavBytes builds the plain mono form with a fixed header, which ReadWav
// accepts. Numbers are little-endian in both directions.
constexpr std::uint16_t kPcm = 1;
constexpr std::uint16_t kExtensible = 0xFFFE;
constexpr std::uint16_t kBitsPerSample = 16;
constexpr std::size_t kRiffHeader = 12;
constexpr std::size_t kChunkHeader = 8;
constexpr std::size_t kFormatSize = 16;
constexpr std::size_t kSubFormatOffset = 24;  // in an extensible "fmt " chunk

// Starts from the highest byte, so 80 3E (hex) gives 0x3E80, or 16000. The cast keeps bytes above
// 0x7F from being sign-extended. Nothing is checked here: the caller must know that pos + size
// lies within bytes, and size may be at most 4.
std::uint32_t Le(std::string_view bytes, std::size_t pos, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t k = size; k-- > 0;)
    value = (value << 8) | static_cast<unsigned char>(bytes[pos + k]);
  return value;
}

struct Format {
  std::uint16_t tag = 0;
  std::uint16_t channels = 0;
  std::uint32_t rate = 0;
  std::uint16_t bits = 0;
};

std::optional<Format> ReadFormat(std::string_view chunk) {
  if (chunk.size() < kFormatSize) return std::nullopt;
  Format format{static_cast<std::uint16_t>(Le(chunk, 0, 2)), static_cast<std::uint16_t>(Le(chunk, 2, 2)),
                Le(chunk, 4, 4), static_cast<std::uint16_t>(Le(chunk, 14, 2))};
  // The extensible form names its real format in the first two bytes of the sub-format. Copying
  // them into tag lets the single test below serve both forms.
  if (format.tag == kExtensible) {
    if (chunk.size() < kSubFormatOffset + 2) return std::nullopt;
    format.tag = static_cast<std::uint16_t>(Le(chunk, kSubFormatOffset, 2));
  }
  if (format.tag != kPcm || format.bits != kBitsPerSample || format.channels == 0 || format.rate == 0)
    return std::nullopt;
  return format;
}

}  // namespace

std::optional<PcmClip> ReadWav(std::string_view bytes) {
  if (bytes.size() < kRiffHeader || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE")
    return std::nullopt;
  std::optional<Format> format;
  std::size_t pos = kRiffHeader;
  // pos never exceeds the size here, thanks to the header check and the break at the loop's end;
  // otherwise this unsigned subtraction would wrap round.
  while (bytes.size() - pos >= kChunkHeader) {
    const std::string_view id = bytes.substr(pos, 4);
    const std::size_t size = Le(bytes, pos + 4, 4);
    pos += kChunkHeader;
    // Compared with what remains rather than as pos + size, which could overflow where size_t has
    // 32 bits.
    if (size > bytes.size() - pos) return std::nullopt;  // truncated
    const std::string_view chunk = bytes.substr(pos, size);
    if (id == "fmt ") {
      format = ReadFormat(chunk);
      if (!format) return std::nullopt;
    } else if (id == "data") {
      if (!format) return std::nullopt;
      PcmClip clip{format->rate, format->channels, {}};
      // An odd last byte is dropped: 5 bytes give 2 samples.
      clip.samples.resize(size / 2);
      for (std::size_t k = 0; k < clip.samples.size(); ++k)
        clip.samples[k] = static_cast<std::int16_t>(Le(chunk, 2 * k, 2));
      return clip;
    }
    // A 5-byte chunk moves pos by 6. If the file ends without that padding byte, pos passes the
    // end and the next line stops the walk.
    pos += size + (size & 1U);  // chunks are padded to an even size
    if (pos > bytes.size()) break;
  }
  return std::nullopt;
}

std::string WavBytes(const std::vector<std::int16_t>& samples, std::uint32_t rate) {
  const auto put = [](std::string& out, std::uint32_t value, std::size_t size) {
    for (std::size_t k = 0; k < size; ++k) out += static_cast<char>((value >> (8 * k)) & 0xFFu);
  };
  constexpr std::uint32_t kBytesPerSample = kBitsPerSample / 8;
  const auto dataSize = static_cast<std::uint32_t>(samples.size() * kBytesPerSample);
  std::string out = "RIFF";
  // "WAVE", then the "fmt " and "data" chunks.
  const std::size_t riffSize = (kRiffHeader - kChunkHeader) + kChunkHeader + kFormatSize + kChunkHeader;
  // The RIFF size leaves out its own 8-byte header: 4 + 8 + 16 + 8 = 36 bytes plus the samples.
  // Two samples take 4 bytes, so the field says 40 and the file has 48.
  put(out, static_cast<std::uint32_t>(riffSize) + dataSize, 4);
  out += "WAVEfmt ";
  put(out, kFormatSize, 4);
  put(out, kPcm, 2);
  put(out, 1, 2);  // mono
  put(out, rate, 4);
  put(out, rate * kBytesPerSample, 4);
  put(out, kBytesPerSample, 2);
  put(out, kBitsPerSample, 2);
  out += "data";
  put(out, dataSize, 4);
  for (const std::int16_t sample : samples) put(out, static_cast<std::uint16_t>(sample), 2);
  return out;
}

}  // namespace torakuni
