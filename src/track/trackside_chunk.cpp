#include "track/trackside_chunk.h"

#include "platform/core/codecs.h"

// Made by TracksideProps at run time, never written in content.
SKY_REGISTER(TracksideChunk) {}
