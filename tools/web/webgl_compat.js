// The browser build's GL layer: Emscripten library functions that replace
// Emscripten's own for the few calls where our program relies on desktop
// OpenGL behaviour that WebGL 2 does not have. Everything else goes straight
// to Emscripten's WebGL bindings.
//
// Why here and not in the C++: the desktop program's sequence of GL calls is
// part of what it is, and the shared set-up, frame and teardown code must stay
// the code the desktop runs. Wrapping at the binding layer keeps every call
// site as it is and puts each difference in one place, beside the reason for
// it. Each wrapper calls Emscripten's own binding, kept under the name
// orvalith_<function>, and adds only the difference.

// Files Emscripten's binding of `name` as the library function
// orvalith_<name>, with its dependencies, so the wrapper below can call it.
function orvalithKeepBinding(name) {
  var lib = LibraryManager.library;
  lib['$orvalith_' + name] = lib[name];
  if (lib[name + '__deps']) lib['$orvalith_' + name + '__deps'] = lib[name + '__deps'];
}
['glBindTexture', 'glTexImage2D', 'glTexParameteri', 'glTexParameterfv', 'glEnable', 'glDisable',
 'glRenderbufferStorage', 'glEnableVertexAttribArray', 'glVertexAttribPointer', 'glDrawArrays', 'glDrawElements',
 'glLinkProgram']
    .forEach(orvalithKeepBinding);

mergeInto(LibraryManager.library, {
  // A compatibility context creates a texture object when a name that was
  // never generated is bound; our scenes name each texture after its
  // sampler's location. WebGL can bind only objects it made, so the object is
  // made here on first bind and filed under that name. The name counter is
  // moved past it so that a later glGenTextures never hands out the same
  // name. The failed-load name (0xFFFFFFFF, -1 here) gets an empty texture
  // too, which samples opaque black as an empty texture does on the desktop.
  glBindTexture__deps: ['$GL', '$orvalith_glBindTexture'],
  glBindTexture__sig: 'vii',
  glBindTexture: function(target, texture) {
    if (texture && !GL.textures[texture]) {
      var made = GLctx.createTexture();
      made.name = texture;
      GL.textures[texture] = made;
      if (texture > 0 && GL.counter <= texture) GL.counter = texture + 1;
    }
    orvalith_glBindTexture(target, texture);
  },

  // Scene textures are stored as GL_RGB from RGBA pixels, so that alpha
  // samples as 1. WebGL 2 refuses that pair of formats; the same texels with
  // alpha set to opaque, stored as RGBA, sample the same.
  glTexImage2D__deps: ['$orvalith_glTexImage2D'],
  glTexImage2D__sig: 'viiiiiiiii',
  glTexImage2D: function(target, level, internalFormat, width, height, border, format, type, pixels) {
    if (internalFormat == 0x1907 /*GL_RGB*/ && format == 0x1908 /*GL_RGBA*/ &&
        type == 0x1401 /*GL_UNSIGNED_BYTE*/ && pixels) {
      var opaque = HEAPU8.slice(pixels, pixels + width * height * 4);
      for (var i = 3; i < opaque.length; i += 4) opaque[i] = 255;
      GLctx.texImage2D(target, level, 0x1908 /*GL_RGBA*/, width, height, border, format, type, opaque);
      return;
    }
    orvalith_glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
  },

  // WebGL has no border colour. Our scenes keep their coordinates inside the
  // last texture (the border is a warning colour only), so clamping to the
  // edge draws the same picture. Setting a parameter with no texture bound
  // changes the desktop's default texture, which nothing samples; WebGL
  // would report an error, so it is left out.
  glTexParameteri__deps: ['$orvalith_glTexParameteri', '$orvalithTextureBound'],
  glTexParameteri__sig: 'viii',
  glTexParameteri: function(target, pname, param) {
    if (!orvalithTextureBound(target)) return;
    if (param == 0x812D /*GL_CLAMP_TO_BORDER*/) param = 0x812F /*GL_CLAMP_TO_EDGE*/;
    orvalith_glTexParameteri(target, pname, param);
  },
  glTexParameterfv__deps: ['$orvalith_glTexParameterfv', '$orvalithTextureBound'],
  glTexParameterfv__sig: 'viii',
  glTexParameterfv: function(target, pname, params) {
    if (pname == 0x1004 /*GL_TEXTURE_BORDER_COLOR*/ || !orvalithTextureBound(target)) return;
    orvalith_glTexParameterfv(target, pname, params);
  },
  $orvalithTextureBound: function(target) {
    var binding = {0x8513: 0x8514, 0x806F: 0x806A, 0x8C1A: 0x8C1D}[target] || 0x8069 /*GL_TEXTURE_BINDING_2D*/;
    return !!GLctx.getParameter(binding);
  },

  // Multisampling of the window is chosen when the context is made (GLFW's
  // sample hint becomes the canvas's antialias attribute); WebGL has no
  // switch for it.
  glEnable__deps: ['$orvalith_glEnable'],
  glEnable__sig: 'vi',
  glEnable: function(cap) {
    if (cap != 0x809D /*GL_MULTISAMPLE*/) orvalith_glEnable(cap);
  },
  glDisable__deps: ['$orvalith_glDisable'],
  glDisable__sig: 'vi',
  glDisable: function(cap) {
    if (cap != 0x809D /*GL_MULTISAMPLE*/) orvalith_glDisable(cap);
  },

  // An unsized depth format lets the desktop driver choose its depth size,
  // 24 bits on the drivers we know; WebGL 2 wants the size named.
  glRenderbufferStorage__deps: ['$orvalith_glRenderbufferStorage'],
  glRenderbufferStorage__sig: 'viiii',
  glRenderbufferStorage: function(target, internalformat, width, height) {
    if (internalformat == 0x1902 /*GL_DEPTH_COMPONENT*/) internalformat = 0x81A6 /*GL_DEPTH_COMPONENT24*/;
    orvalith_glRenderbufferStorage(target, internalformat, width, height);
  },

  // The frame sets up every Vertex field, also those a shader does not use,
  // whose location is -1. OpenGL rejects those calls with GL_INVALID_VALUE
  // and draws on; WebGL would also write a warning to the console on every
  // frame. The calls are dropped with the error OpenGL would have recorded.
  glEnableVertexAttribArray__deps: ['$GL', '$orvalith_glEnableVertexAttribArray', '$orvalithEnabledArrays'],
  glEnableVertexAttribArray__sig: 'vi',
  glEnableVertexAttribArray: function(index) {
    if (index < 0) {
      GL.recordError(0x501 /*GL_INVALID_VALUE*/);
      return;
    }
    orvalithEnabledArrays[index] = true;
    orvalith_glEnableVertexAttribArray(index);
  },
  glVertexAttribPointer__deps: ['$GL', '$orvalith_glVertexAttribPointer'],
  glVertexAttribPointer__sig: 'viiiiii',
  glVertexAttribPointer: function(index, size, type, normalized, stride, ptr) {
    if (index < 0) GL.recordError(0x501 /*GL_INVALID_VALUE*/);
    else orvalith_glVertexAttribPointer(index, size, type, normalized, stride, ptr);
  },

  // Arrays stay enabled from one program's draw to the next, and a scene's
  // teardown deletes the buffer they point into. On the desktop an enabled
  // array that the program does not read costs nothing, whatever its buffer;
  // WebGL refuses the whole draw when any enabled array has no buffer left.
  // Such arrays are switched off before a draw, which then does what the
  // desktop's does. Every draw of ours enables the arrays it reads first.
  $orvalithEnabledArrays: {},
  $orvalithDropArraysWithoutBuffer__deps: ['$orvalithEnabledArrays'],
  $orvalithDropArraysWithoutBuffer: function() {
    for (var index in orvalithEnabledArrays) {
      if (!GLctx.getVertexAttrib(+index, 0x889F /*GL_VERTEX_ATTRIB_ARRAY_BUFFER_BINDING*/)) {
        GLctx.disableVertexAttribArray(+index);
        delete orvalithEnabledArrays[index];
      }
    }
  },
  glDrawArrays__deps: ['$orvalith_glDrawArrays', '$orvalithDropArraysWithoutBuffer'],
  glDrawArrays__sig: 'viii',
  glDrawArrays: function(mode, first, count) {
    orvalithDropArraysWithoutBuffer();
    orvalith_glDrawArrays(mode, first, count);
  },
  glDrawElements__deps: ['$orvalith_glDrawElements', '$orvalithDropArraysWithoutBuffer'],
  glDrawElements__sig: 'viiii',
  glDrawElements: function(mode, count, type, indices) {
    orvalithDropArraysWithoutBuffer();
    orvalith_glDrawElements(mode, count, type, indices);
  },

  // The desktop program reads no compile log and prints a failed link's log
  // to standard output. In a browser nobody sees that, so a failed link is
  // also reported to the page, with the compile logs of its shaders.
  glLinkProgram__deps: ['$GL', '$orvalith_glLinkProgram'],
  glLinkProgram__sig: 'vi',
  glLinkProgram: function(id) {
    orvalith_glLinkProgram(id);
    var program = GL.programs[id];
    if (!program || GLctx.getProgramParameter(program, 0x8B82 /*GL_LINK_STATUS*/) || GLctx.isContextLost()) return;
    var report = 'A shader program did not link: ' + (GLctx.getProgramInfoLog(program) || '').trim();
    (GLctx.getAttachedShaders(program) || []).forEach(function(shader) {
      var log = (GLctx.getShaderInfoLog(shader) || '').trim();
      if (log) report += '\n' + log;
    });
    if (Module['onGlError']) Module['onGlError'](report);
    else err(report);
  },
});
