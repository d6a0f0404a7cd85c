// A camera's full-screen effects, and the full-screen pass behind
// Graphics::Blit. After a camera has drawn, its enabled effects (in component
// order) each read the picture so far from a temporary image and write the
// next; the last one writes straight into the camera's frame, inside its
// rectangle. Effects that would only copy the picture this frame
// (PostEffect::WillChangeImage) are left out, and with none left the frame
// is not copied at all: on a software rasteriser each full-screen copy costs
// as much as a fair share of the scene.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/render/render_pass.h"

namespace sky {

class Camera;
class Shader;
class PostEffect;

class PostChain {
 public:
  explicit PostChain(RenderLog& log) : log_(log) {}
  void Init();
  void Destroy();

  // Runs the camera's effects over its picture in `frame` (w × h pixels);
  // (vx, vy, vw, vh) is the camera's rectangle in it.
  void Run(Camera* cam, GLuint frame, int w, int h, GLint vx, GLint vy, GLsizei vw, GLsizei vh);
  // Where a null Blit destination draws, outside a camera's effects.
  void SetFrame(GLuint fbo, int w, int h);

  // Graphics::Blit: `pass` of the material's shader (a copy with none) from
  // `src` into `dst`, or into the current frame when `dst` is null.
  void Blit(Texture* src, RenderTexture* dst, Material* m, int pass, Vec4 viewport);

 private:
  struct Uniform {
    GLint location;
    GLenum type;
    int property;
    std::string name;
  };
  GLuint ProgramOf(const Shader& s, int pass);
  const std::vector<Uniform>& UniformsOf(GLuint program);
  void SetUniforms(GLuint program, Texture* src, Material* m);

  RenderLog& log_;
  GLuint CopyProgram();

  GLuint vao_ = 0;
  bool copyBuilding_ = false;
  std::shared_ptr<Shader> copyShader_;
  // Kept by program (not by shader) since shaders outlive a renderer in one context.
  std::map<GLuint, std::vector<Uniform>> uniforms_;
  std::vector<PostEffect*> effects_;
  // Where a null destination draws, and the rectangle it is cut to there
  // (the camera's, while its last effect runs; none: the whole frame).
  GLuint frame_ = 0;
  int frameW_ = 0, frameH_ = 0;
  bool clip_ = false;
  GLint clipX_ = 0, clipY_ = 0;
  GLsizei clipW_ = 0, clipH_ = 0;
};

}  // namespace sky
