// What the renderer's .cpp files share: GL through epoxy. Never include this
// from a public header: nothing outside platform/render sees GL.
#pragma once

#include <epoxy/gl.h>

#include <string>

#include "platform/math/math.h"

namespace sky {
class Texture;
class RenderTexture;
class Material;
class PostChain;

namespace gl {

// The live GL context (a fresh id per window), or 0 when there is none. GL
// names remember the id they were made under, so a name from a closed
// window is never used or deleted in a new one.
uint64_t ContextId();
void SetContextId(uint64_t id);
// Build mipmaps on the processor rather than with glGenerateMipmap: a
// software rasteriser compiles a program for the latter, tens of
// milliseconds on the first picture it shows.
void SetMipmapsOnProcessor(bool on);
uint64_t NewContextId();

// The texture's GL name, uploading its pixels first if they changed.
GLuint TextureName(const Texture& t);
// Makes a render image's GL objects.
void CreateRenderTarget(RenderTexture& rt);

GLuint CompileProgram(const std::string& vs, const std::string& fs, const std::string& name, std::string& error);

// The live renderer's full-screen passes (Graphics::Blit lands there), or
// null when no renderer is drawing.
void SetPostChain(PostChain* chain);
PostChain* ActivePostChain();

}  // namespace gl
}  // namespace sky
