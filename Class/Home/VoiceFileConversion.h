#pragma once
// Plain file-to-file conversion between recorded voice (WAV, 8000 Hz linear PCM) and the
// AMR-NB files that travel to and from the server ("#!AMR\n" followed by frames).
// Synchronous, no state between calls, safe on any thread: each call owns its codec state
// and its fixed buffers (one 32-byte AMR frame, one 160-sample PCM frame; nothing is
// allocated per frame).
#include <cstdio>

namespace voice {

// One AMR-NB frame is 20 ms: 160 samples at 8000 Hz.
constexpr int kPcmFrameSamples = 160;
// The largest frame (12.2 kbit/s) with its header byte.
constexpr int kMaxAmrFrameBytes = 32;
// Bytes of the WAV header `writeWavHeader` writes (its fmt chunk is 20 bytes long).
constexpr int kWavHeaderBytes = 48;

// Size in bytes (header byte included) of a speech frame of type `frameType` (0-7), or 0
// for the types that carry no speech of a known size (8-15: comfort noise, reserved, no
// data) and for anything out of range.
int amrFrameSize(int frameType);

}  // namespace voice

// Encodes the samples of a RIFF/WAVE file's "data" chunk into an AMR-NB file at
// 12.2 kbit/s (every frame 32 bytes, header byte 3C). `channels` 1 or 2 (two are mixed to
// one), `bitsPerSample` 8 or 16. A partial last frame is dropped. Returns the number of
// frames written: 0 when the input cannot be opened, the output cannot be made or written,
// the layout is not one of those, the input has no "data" chunk or not one whole frame
// (the AMR file then holds the magic alone).
int convertWavFileToAmr(const char* wavPath, const char* amrPath, int channels, int bitsPerSample);

// Decodes an AMR-NB file into a WAV file (8000 Hz mono 16-bit, 48-byte header). Every
// frame is taken to have the first frame's type; bytes that do not start such a frame are
// skipped. Returns the number of frames written, 0 on failure: an input that cannot be
// opened, does not begin with the magic, or whose first frame is of a type without a size
// (no WAV file is made in these cases), or an output that cannot be made or written. A
// file of the magic alone decodes to one (empty) frame.
int convertAmrFileToWav(const char* amrPath, const char* wavPath);

// The four steps both conversions are built from.

// Writes the 48-byte header for `frames` frames at the file's current position. Returns
// whether all of it was written.
bool writeWavHeader(FILE* fp, int frames);

// Reads the first frame into `frame` (at least kMaxAmrFrameBytes long, header byte
// first) and reports its size and header byte. At the end of the file the header byte is
// 0. The size is 0 for a frame type without one; nothing after the header byte is read
// then. Returns 1 when the whole frame was read, else 0.
int readFirstAmrFrame(FILE* fp, unsigned char* frame, int* frameSize, unsigned char* header);

// Skips to the next byte equal to `header` and reads the frame it starts (`frameSize`
// bytes, 1 to kMaxAmrFrameBytes). Returns 1 when the whole frame was read, else 0.
int readNextAmrFrame(FILE* fp, unsigned char* frame, int frameSize, unsigned char header);

// Reads one frame of 160 samples (little-endian PCM of the given layout, mixed down to
// mono 16-bit) into `samples`. Returns the number of items read (samples times channels),
// or 0 when a whole frame was not available or the layout is not supported.
int readPcmFrame(short* samples, FILE* fp, int channels, int bitsPerSample);
