// Emscripten library functions the browser build links in (cmake/Web.cmake).
mergeInto(LibraryManager.library, {
  // SDL's Web Audio backend calls the mixer through dynCall, which this Emscripten leaves out
  // unless something asks for it.
  ck_web_keep_dyncall__deps: ["$dynCall"],
  ck_web_keep_dyncall: function () {},
});
