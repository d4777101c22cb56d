// Page-side functions linked into the program (emcc --js-library).
mergeInto(LibraryManager.library, {
  // SDL sizes the canvas's drawing buffer by this: the screen's pixel ratio, capped at the tier's
  // (Module.haulMaxPixelRatio, set by the browser backend before the window opens).
  emscripten_get_device_pixel_ratio: function() {
    var ratio = (typeof devicePixelRatio == 'number' && devicePixelRatio) || 1.0;
    return Module['haulMaxPixelRatio'] ? Math.min(ratio, Module['haulMaxPixelRatio']) : ratio;
  },
});
