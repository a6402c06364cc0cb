// CGifDecoder: decodes the frames of a GIF87a/GIF89a file held in memory onto a persistent
// canvas of colour indices with a mask of the pixels written, frame by frame. The GIF player
// drives it on its clock; it trusts nothing in the file.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

class CGifDecoder {
 public:
  // Larger logical screens are refused.
  static constexpr int kMaxScreenSide = 4096;

  struct Colour {
    std::uint8_t red = 0, green = 0, blue = 0;
    bool operator==(const Colour&) const = default;
  };

  // Reads the header, the logical screen and the global colour table of `data` (which must
  // outlive the decoder's use of it), then rewinds. False, and no canvas, when the bytes are no
  // GIF, are cut inside the header or table, or declare an empty screen or one over 4096 x 4096.
  bool Start(const std::uint8_t* data, std::size_t size);
  bool HasCanvas() const { return width_ > 0; }

  // Back to the first frame: the canvas filled with the background index, the mask cleared,
  // the global colour table in force.
  void Rewind();
  // Applies the previous frame's disposal and draws the next frame. Returns its delay in
  // hundredths of a second (at least 1), or -1 at the end of the stream (or where it is cut
  // between frames). A frame cut inside its data is kept as far as it was read.
  int NextFrame();

  int Version() const { return version_; }  // 87 or 89
  int Width() const { return width_; }
  int Height() const { return height_; }
  int BackgroundIndex() const { return background_; }
  // Colour indices, one byte per pixel, rows of Width() bytes from the top.
  const std::vector<std::uint8_t>& Canvas() const { return canvas_; }
  // 1 where a frame wrote the pixel since the last clear, else 0; same layout.
  const std::vector<std::uint8_t>& Mask() const { return mask_; }
  // The colour table in force: the global one, or the frame's local one, with the transparent
  // index's entry white. Entries the file does not give are black.
  const std::array<Colour, 256>& ColourTable() const { return table_; }

 private:
  struct Reader;
  bool ReadFrame(Reader& r, int& delay);
  void DecodeImage(Reader& r, int left, int top, int w, int h, bool interlaced);
  void Put(int fx, int fy, int left, int top, std::uint8_t index);
  void ApplyDisposal();

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
  std::size_t firstBlock_ = 0;
  std::size_t pos_ = 0;
  int version_ = 0;
  int width_ = 0;
  int height_ = 0;
  int background_ = 0;
  std::array<Colour, 256> global_{};
  std::array<Colour, 256> table_{};
  std::vector<std::uint8_t> canvas_;
  std::vector<std::uint8_t> mask_;
  std::vector<std::uint8_t> saveCanvas_;
  std::vector<std::uint8_t> saveMask_;

  // The frame just drawn, for its disposal before the next one.
  struct FrameBox {
    int left = 0, top = 0, right = 0, bottom = 0;  // clipped to the canvas
  } box_;
  int disposal_ = 0;
  bool ended_ = false;

  // The graphic control extension of the frame being read.
  int gceDisposal_ = 0;
  int gceDelay_ = -1;  // -1: no extension
  int gceTransparent_ = -1;
};
