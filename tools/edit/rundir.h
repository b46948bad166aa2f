// The editor's private run directory. The scenes read fixed paths relative
// to the working directory ("shaders/intro.vert", "media/noise.png", and the
// test scenes' "scene1.vert", "post.vert", "antialias-post.frag" at the top),
// and the program must not change for the editor. So the editor works from
// a fresh directory under /tmp made of symbolic links only:
//
//   shaders             -> the shader directory being edited
//   media               -> the build's media/
//   <each testscenes/*.vert, *.frag> -> that file in the shader directory
//   post.vert, antialias-post.frag   -> those files in the shader directory
//
// which is the build directory's layout, with the shader files read in place:
// an edit in the source tree is what the next set-up reads, without a
// build or a copy. Links rather than copies also mean that nothing the
// editor holds can go stale or be edited by mistake.
#pragma once
#include <string>

// Creates the directory and its links. False, with a message, on failure
// (nothing is left behind then).
bool makeRunDirectory(const std::string& shaderDir, const std::string& mediaDir, std::string& path,
                      std::string& error);

// Removes the links and the directory; never follows a link, so nothing
// outside the directory is touched. Harmless when it is gone already.
void removeRunDirectory(const char* path);
