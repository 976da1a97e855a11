// The canvas presenter's WebGL side (web/CanvasPresenter.cpp): one texture the size of the
// frame, its changed rectangles uploaded straight from the program's memory, one draw a frame.
// The frame's bytes are pixman's a8r8g8b8 on a little-endian machine (B, G, R, A): they go up as
// RGBA and the shader swaps red and blue back.
mergeInto(LibraryManager.library, {
  $ckCanvas: {
    gl: null,
    version: 0,
    texture: null,
    frameW: 0,
    frameH: 0,
    filter: 0,
    canvasW: 0,
    canvasH: 0,
    projection: null,
    lost: false,
    // Set again after a lost context came back: everything is uploaded anew.
    stale: true,
    bands: [],
    spans: [],
    order: [],

    setUp: function () {
      const gl = ckCanvas.gl;
      const shader = (type, text) => {
        const s = gl.createShader(type);
        gl.shaderSource(s, text);
        gl.compileShader(s);
        if (!gl.getShaderParameter(s, gl.COMPILE_STATUS) && !gl.isContextLost())
          throw new Error("a shader did not compile: " + gl.getShaderInfoLog(s));
        return s;
      };
      const program = gl.createProgram();
      // Two triangles over the canvas in pixels, drawn as SDL's renderer draws a whole texture
      // (the same shaders, corners and order), so a stretched frame blends to the same pixels.
      gl.attachShader(program, shader(gl.VERTEX_SHADER,
        "uniform mat4 u_projection; attribute vec2 a_position; attribute vec4 a_color;" +
        "attribute vec2 a_texCoord; varying vec2 v_texCoord; varying vec4 v_color;" +
        "void main() { v_texCoord = a_texCoord;" +
        " gl_Position = u_projection * vec4(a_position, 0.0, 1.0); v_color = a_color; }"));
      gl.attachShader(program, shader(gl.FRAGMENT_SHADER,
        "#ifdef GL_FRAGMENT_PRECISION_HIGH\n#define TEXCOORD_PRECISION highp\n#else\n" +
        "#define TEXCOORD_PRECISION mediump\n#endif\nprecision mediump float;\n" +
        "uniform sampler2D u_frame; varying mediump vec4 v_color;" +
        "varying TEXCOORD_PRECISION vec2 v_texCoord;" +
        "void main() { mediump vec4 abgr = texture2D(u_frame, v_texCoord);" +
        " gl_FragColor = abgr; gl_FragColor.r = abgr.b; gl_FragColor.b = abgr.r;" +
        " gl_FragColor *= v_color; }"));
      gl.bindAttribLocation(program, 0, "a_position");
      gl.bindAttribLocation(program, 1, "a_texCoord");
      gl.bindAttribLocation(program, 2, "a_color");
      gl.linkProgram(program);
      if (!gl.getProgramParameter(program, gl.LINK_STATUS) && !gl.isContextLost())
        throw new Error("the shaders did not link: " + gl.getProgramInfoLog(program));
      gl.useProgram(program);
      gl.uniform1i(gl.getUniformLocation(program, "u_frame"), 0);
      ckCanvas.projection = gl.getUniformLocation(program, "u_projection");
      gl.bindBuffer(gl.ARRAY_BUFFER, gl.createBuffer());
      gl.enableVertexAttribArray(0);
      gl.enableVertexAttribArray(1);
      gl.enableVertexAttribArray(2);
      // SDL's vertex: x, y, the colour's four bytes, u, v.
      gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 20, 0);
      gl.vertexAttribPointer(2, 4, gl.UNSIGNED_BYTE, true, 20, 8);
      gl.vertexAttribPointer(1, 2, gl.FLOAT, false, 20, 12);
      ckCanvas.canvasW = ckCanvas.canvasH = 0;
      gl.disable(gl.BLEND);
      ckCanvas.texture = gl.createTexture();
      gl.activeTexture(gl.TEXTURE0);
      gl.bindTexture(gl.TEXTURE_2D, ckCanvas.texture);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE);
      ckCanvas.frameW = ckCanvas.frameH = ckCanvas.filter = 0;
      ckCanvas.stale = true;
    },

    // Full-width row bands (y0, y1 pairs) covering `rects` (x, y, w, h each), overlapping ones
    // merged: WebGL 1 cannot read a narrower rectangle out of a wider frame.
    rowBands: function (rects, count) {
      const spans = ckCanvas.spans;
      spans.length = 0;
      for (let i = 0, r = rects >> 2; i < count; ++i, r += 4) {
        const y0 = Math.max(0, HEAP32[r + 1]);
        const y1 = Math.min(HEAP32[r + 1] + HEAP32[r + 3], ckCanvas.frameH);
        if (HEAP32[r + 2] > 0 && y1 > y0) spans.push(y0, y1);
      }
      const order = ckCanvas.order;
      order.length = spans.length / 2;
      for (let i = 0; i < order.length; ++i) order[i] = 2 * i;
      order.sort((a, b) => spans[a] - spans[b]);
      const bands = ckCanvas.bands;
      bands.length = 0;
      for (let i = 0; i < order.length; ++i) {
        const y0 = spans[order[i]], y1 = spans[order[i] + 1], n = bands.length;
        if (n && y0 <= bands[n - 1]) bands[n - 1] = Math.max(bands[n - 1], y1);
        else bands.push(y0, y1);
      }
      return bands;
    },
  },

  ck_canvas_open__deps: ["$ckCanvas"],
  ck_canvas_open: function () {
    const canvas = Module.canvas;
    if (!canvas || !canvas.getContext) return 0;
    // What SDL's renderer asked for: an opaque canvas, nothing kept between frames.
    const attributes = {alpha: false, depth: false, stencil: false, antialias: false,
                        premultipliedAlpha: true, preserveDrawingBuffer: false};
    let gl = canvas.getContext("webgl2", attributes);
    let version = gl ? 2 : 0;
    if (!gl) {
      gl = canvas.getContext("webgl", attributes);
      version = gl ? 1 : 0;
    }
    if (!gl) return 0;
    ckCanvas.gl = gl;
    ckCanvas.version = version;
    try {
      ckCanvas.setUp();
    } catch (e) {
      console.error("cupcake-kitchen: " + e.message);
      ckCanvas.gl = null;
      return -1;
    }
    canvas.addEventListener("webglcontextlost", (e) => {
      // Asks the browser to give it back.
      e.preventDefault();
      ckCanvas.lost = true;
    });
    canvas.addEventListener("webglcontextrestored", () => {
      ckCanvas.lost = false;
      try {
        ckCanvas.setUp();
      } catch (e) {
        console.error("cupcake-kitchen: " + e.message);
      }
    });
    return version;
  },

  ck_canvas_output_size: function (width, height) {
    HEAP32[width >> 2] = Module.canvas.width;
    HEAP32[height >> 2] = Module.canvas.height;
  },

  ck_canvas_present__deps: ["$ckCanvas"],
  ck_canvas_present: function (pixels, frameW, frameH, rects, count, whole) {
    const gl = ckCanvas.gl;
    if (!gl || ckCanvas.lost) return 0;
    const canvasW = Module.canvas.width, canvasH = Module.canvas.height;
    if (frameW !== ckCanvas.frameW || frameH !== ckCanvas.frameH) {
      gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, frameW, frameH, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                    null);
      if (ckCanvas.version === 2) gl.pixelStorei(gl.UNPACK_ROW_LENGTH, frameW);
      ckCanvas.frameW = frameW;
      ckCanvas.frameH = frameH;
      whole = 1;
    }
    if (ckCanvas.stale) whole = 1;
    ckCanvas.stale = false;
    // Texel for pixel when the frame is the canvas's size, so no rounding of where a pixel
    // samples can blend two texels; smoothly stretched otherwise.
    const filter = frameW === canvasW && frameH === canvasH ? gl.NEAREST : gl.LINEAR;
    if (filter !== ckCanvas.filter) {
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, filter);
      gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, filter);
      ckCanvas.filter = filter;
    }
    const stride = frameW * 4;
    if (whole) {
      gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, 0, frameW, frameH, gl.RGBA, gl.UNSIGNED_BYTE,
                       HEAPU8.subarray(pixels, pixels + stride * frameH));
    } else if (ckCanvas.version === 2) {
      // The frame's row length is set: each rectangle is read where it lies in the frame (the
      // browser copies only its rows; packing them first costs more than it saves).
      for (let i = 0, r = rects >> 2; i < count; ++i, r += 4) {
        const x = Math.max(0, HEAP32[r]), y = Math.max(0, HEAP32[r + 1]);
        const w = Math.min(HEAP32[r] + HEAP32[r + 2], frameW) - x;
        const h = Math.min(HEAP32[r + 1] + HEAP32[r + 3], frameH) - y;
        if (w <= 0 || h <= 0) continue;
        gl.texSubImage2D(gl.TEXTURE_2D, 0, x, y, w, h, gl.RGBA, gl.UNSIGNED_BYTE, HEAPU8,
                         pixels + y * stride + x * 4);
      }
    } else {
      const bands = ckCanvas.rowBands(rects, count);
      for (let i = 0; i < bands.length; i += 2) {
        const y0 = bands[i], y1 = bands[i + 1];
        gl.texSubImage2D(gl.TEXTURE_2D, 0, 0, y0, frameW, y1 - y0, gl.RGBA, gl.UNSIGNED_BYTE,
                         HEAPU8.subarray(pixels + y0 * stride, pixels + y1 * stride));
      }
    }
    if (canvasW !== ckCanvas.canvasW || canvasH !== ckCanvas.canvasH) {
      const w = canvasW, h = canvasH;
      // x, y, u, v: top left, top right, bottom left; top right, bottom left, bottom right.
      const corners = [0, 0, 0, 0, w, 0, 1, 0, 0, h, 0, 1, w, 0, 1, 0, 0, h, 0, 1, w, h, 1, 1];
      const vertices = new ArrayBuffer(6 * 20), xyuv = new Float32Array(vertices);
      // White: the texture's own colours (an interpolated 1 can round a blended texel down, as
      // it does in SDL's renderer).
      new Uint8Array(vertices).fill(255);
      for (let i = 0; i < 6; ++i) {
        xyuv[5 * i] = corners[4 * i];
        xyuv[5 * i + 1] = corners[4 * i + 1];
        xyuv[5 * i + 3] = corners[4 * i + 2];
        xyuv[5 * i + 4] = corners[4 * i + 3];
      }
      gl.bufferData(gl.ARRAY_BUFFER, vertices, gl.STATIC_DRAW);
      gl.uniformMatrix4fv(ckCanvas.projection, false,
                          new Float32Array([2 / w, 0, 0, 0, 0, -2 / h, 0, 0, 0, 0, 0, 0, -1, 1, 0, 1]));
      gl.viewport(0, 0, w, h);
      ckCanvas.canvasW = w;
      ckCanvas.canvasH = h;
    }
    gl.drawArrays(gl.TRIANGLES, 0, 6);
    // A test's look at what the canvas shows, read before the browser takes the picture.
    if (Module.ckCanvasCheck === true) {
      const shown = new Uint8Array(canvasW * canvasH * 4);
      gl.readPixels(0, 0, canvasW, canvasH, gl.RGBA, gl.UNSIGNED_BYTE, shown);
      Module.ckCanvasCheck = {canvasW: canvasW, canvasH: canvasH, shown: shown, frameW: frameW,
                              frameH: frameH, webgl: ckCanvas.version,
                              frame: HEAPU8.slice(pixels, pixels + stride * frameH)};
    }
    return 1;
  },
});
