/*
 * Turns a block of RGB pixels into a PNG file held in memory. encodeRgb puts a filter byte before
 * each row, compresses the result with deflateFixed and wraps it in chunks, each closed by a CRC.
 * The compressor finds repeats through hash chains and writes literals and matches through
 * BitWriter, which packs codes of uneven length into bytes. The Adler checksum covers the data
 * before compression, the CRCs the bytes as they stand in the file.
 */
#include "png_encode.h"

#include <array>

namespace pngenc {
namespace {

// Writes deflate's bit stream: values least significant bit first, Huffman codes most
// significant bit first.
class BitWriter {
 public:
  explicit BitWriter(std::vector<uint8_t>& out) : out_(out) {}
  // The value must have no bits set above count, as it is merged without a mask. Fewer than 8 bits
  // stay in acc_ between calls. The block's start, bits(1, 1) then bits(1, 2), leaves 1 + (1 << 1)
  // = 3.
  void bits(uint32_t value, int count) {
    acc_ |= static_cast<uint64_t>(value) << used_;
    used_ += count;
    while (used_ >= 8) {
      out_.push_back(static_cast<uint8_t>(acc_));
      acc_ >>= 8;
      used_ -= 8;
    }
  }
  // Turns the code round so that its highest bit is written first: 0000001 of length 7 goes to
  // bits as 1000000.
  void code(uint32_t code, int length) {
    uint32_t reversed = 0;
    for (int i = 0; i < length; ++i) reversed |= ((code >> i) & 1u) << (length - 1 - i);
    bits(reversed, length);
  }
  // Fills the last byte up with zero bits. To be called once at the end, as padding in mid-stream
  // would be read as codes.
  void flush() {
    if (used_ > 0) out_.push_back(static_cast<uint8_t>(acc_));
    acc_ = 0;
    used_ = 0;
  }

 private:
  std::vector<uint8_t>& out_;
  uint64_t acc_ = 0;
  int used_ = 0;
};

// The fixed Huffman code of a literal/length symbol (0 to 287).
void symbol(BitWriter& w, int s) {
  // The literal 65 becomes 0x30 + 65 = 0x71 in 8 bits, the literal 200 becomes 0x190 + 56 = 0x1C8
  // in 9.
  if (s < 144) w.code(0x30 + s, 8);
  else if (s < 256) w.code(0x190 + (s - 144), 9);
  else if (s < 280) w.code(s - 256, 7);
  else w.code(0xC0 + (s - 280), 8);
}

// Entry l is the shortest length of symbol 257 + l; the extra bits that follow add to it. The
// distance tables work the same way.
constexpr std::array<int, 29> kLengthBase = {3,  4,  5,  6,  7,  8,  9,  10, 11,  13,
                                             15, 17, 19, 23, 27, 31, 35, 43, 51,  59,
                                             67, 83, 99, 115, 131, 163, 195, 227, 258};
constexpr std::array<int, 29> kLengthExtra = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 2, 2, 2,
                                              2, 3, 3, 3, 3, 4, 4, 4, 4, 5, 5, 5, 5, 0};
constexpr std::array<int, 30> kDistanceBase = {1,    2,    3,    4,    5,    7,     9,     13,
                                               17,   25,   33,   49,   65,   97,    129,   193,
                                               257,  385,  513,  769,  1025, 1537,  2049,  3073,
                                               4097, 6145, 8193, 12289, 16385, 24577};
constexpr std::array<int, 30> kDistanceExtra = {0, 0, 0, 0, 1, 1, 2, 2, 3,  3,  4,  4,  5,  5,  6,
                                                6, 7, 7, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13};

void match(BitWriter& w, int length, int distance) {
  // Searching from the top gives 258 its own symbol. Length 20 finds base 19 at 12: symbol 269,
  // then 1 in 2 bits. Distance 100 finds base 97 at 13, then 3 in 5 bits. The loops stop only for
  // lengths of at least 3 and distances of at least 1.
  int l = 28;
  while (kLengthBase[l] > length) --l;
  symbol(w, 257 + l);
  w.bits(static_cast<uint32_t>(length - kLengthBase[l]), kLengthExtra[l]);
  int d = 29;
  while (kDistanceBase[d] > distance) --d;
  w.code(static_cast<uint32_t>(d), 5);
  w.bits(static_cast<uint32_t>(distance - kDistanceBase[d]), kDistanceExtra[d]);
}

constexpr int kWindow = 32768;
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 258;
constexpr int kHashBits = 15;
constexpr int kChain = 32;  // candidates tried per position: plenty for flat screens

// Reads three bytes, so callers check that they exist. The top 15 bits of the product index head.
uint32_t hash3(const uint8_t* p) {
  return ((static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2]) *
          2654435761u) >> (32 - kHashBits);
}

// One final fixed-Huffman block holding all of `data`, greedy matching over hash chains.
void deflateFixed(const std::vector<uint8_t>& data, std::vector<uint8_t>& out) {
  BitWriter w(out);
  w.bits(1, 1);  // the final block
  w.bits(1, 2);  // fixed Huffman codes
  const size_t n = data.size();
  // head holds the newest position for each hash, previous the next older one with the same hash,
  // and -1 ends a chain. The size cap in encodeRgb keeps positions within int32_t.
  std::vector<int32_t> head(size_t{1} << kHashBits, -1);
  std::vector<int32_t> previous(n, -1);
  auto insert = [&](size_t at) {
    if (at + kMinMatch > n) return;
    const uint32_t h = hash3(&data[at]);
    previous[at] = head[h];
    head[h] = static_cast<int32_t>(at);
  };
  size_t i = 0;
  while (i < n) {
    int bestLength = 0, bestDistance = 0;
    if (i + kMinMatch <= n) {
      const size_t limit = n - i < static_cast<size_t>(kMaxMatch) ? n - i : kMaxMatch;
      int32_t candidate = head[hash3(&data[i])];
      for (int tries = 0; candidate >= 0 && tries < kChain; ++tries) {
        const size_t distance = i - static_cast<size_t>(candidate);
        // Chains run from new to old, so all further candidates are too far away as well.
        if (distance > static_cast<size_t>(kWindow)) break;
        size_t length = 0;
        while (length < limit && data[candidate + length] == data[i + length]) ++length;
        // Equal hashes may hide different bytes, so the length comes from comparing them. The
        // source may overlap the target: 300 equal bytes become one literal, a match of 258 and
        // one of 41, both at distance 1. On a tie the nearer candidate stays.
        if (static_cast<int>(length) > bestLength) {
          bestLength = static_cast<int>(length);
          bestDistance = static_cast<int>(distance);
          if (length == limit) break;
        }
        candidate = previous[candidate];
      }
    }
    if (bestLength >= kMinMatch) {
      match(w, bestLength, bestDistance);
      // Positions inside the match are entered too, so later matches can start there.
      for (int k = 0; k < bestLength; ++k) insert(i + k);
      i += bestLength;
    } else {
      symbol(w, data[i]);
      insert(i);
      ++i;
    }
  }
  symbol(w, 256);  // end of block
  w.flush();
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(static_cast<uint8_t>(v >> 24));
  out.push_back(static_cast<uint8_t>(v >> 16));
  out.push_back(static_cast<uint8_t>(v >> 8));
  out.push_back(static_cast<uint8_t>(v));
}

void chunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& body) {
  put32(out, static_cast<uint32_t>(body.size()));
  const size_t start = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), body.begin(), body.end());
  // The CRC covers type and body but not the length field before them.
  put32(out, crc32(&out[start], out.size() - start));
}

}  // namespace

uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc) {
  static const std::array<uint32_t, 256> table = [] {
    std::array<uint32_t, 256> t{};
    for (uint32_t n = 0; n < 256; ++n) {
      uint32_t c = n;
      for (int k = 0; k < 8; ++k) c = (c & 1u) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
      t[n] = c;
    }
    return t;
  }();
  // Undoes the final inversion of an earlier result, so passing that result as crc continues over
  // the next piece of data.
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) crc = table[(crc ^ data[i]) & 0xFFu] ^ (crc >> 8);
  return ~crc;
}

uint32_t adler32(const uint8_t* data, size_t size) {
  uint32_t a = 1, b = 0;
  for (size_t i = 0; i < size; ++i) {
    // Reducing at every byte keeps both sums below 65521, so they fit the 16-bit halves. No data
    // gives 1.
    a = (a + data[i]) % 65521u;
    b = (b + a) % 65521u;
  }
  return b << 16 | a;
}

// Expects rows of width * 3 bytes from the top without padding. An empty result means a size that
// is not positive or more than 2^28 bytes of pixels.
std::vector<uint8_t> encodeRgb(const uint8_t* rgb, int width, int height) {
  if (width <= 0 || height <= 0) return {};
  const uint64_t rowBytes = static_cast<uint64_t>(width) * 3;
  if (rowBytes * static_cast<uint64_t>(height) > (uint64_t{1} << 28)) return {};

  // The filtered picture: each row is preceded by its filter type, 0 (none).
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>((rowBytes + 1) * static_cast<uint64_t>(height)));
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);
    const uint8_t* row = rgb + static_cast<size_t>(y) * rowBytes;
    raw.insert(raw.end(), row, row + rowBytes);
  }

  std::vector<uint8_t> zlib = {0x78, 0x01};  // deflate, 32 KB window, no dictionary
  deflateFixed(raw, zlib);
  // The checksum includes the filter bytes, since a reader checks it against everything it
  // unpacks.
  put32(zlib, adler32(raw.data(), raw.size()));

  std::vector<uint8_t> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
  std::vector<uint8_t> header;
  put32(header, static_cast<uint32_t>(width));
  put32(header, static_cast<uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, the row filters, no interlace
  chunk(file, "IHDR", header);
  chunk(file, "IDAT", zlib);
  chunk(file, "IEND", {});
  return file;
}

}  // namespace pngenc
