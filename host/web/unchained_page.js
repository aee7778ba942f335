// The page's side of the browser front end (host/web): it takes the settings
// from the page's address, draws the frames on the canvas, shows what the
// program prints and how it ended, and keeps what a run records (shots, the
// frame log) in the page's file system under /out.
//
// Address parameters, each the headless front end's setting of that name:
//   frontend=page|headless    UNCHAINED_FRONTEND (default: the page)
//   keys=URL                  UNCHAINED_KEYS: the key script at URL (relative
//                             to the page, or a data: URL), fetched first
//   shots=ms,ms,...           UNCHAINED_SHOTS, written into /out
//   hashes=1                  UNCHAINED_HASHES=/out/hashes.txt
//   time_limit_ms=ms          UNCHAINED_TIME_LIMIT_MS
//   record=1                  UNCHAINED_RECORD=/out/keys-recorded.txt: the
//                             keys the program received, as a key script
// A parameter not among them is reported and the program is not started.
//
// For a driver: UnchainedPage.result is null while the program runs, then
// {status, output}; framesDrawn counts the frames put on the canvas,
// canvasPng() is its picture, readFile(path) a file of the page's file system
// (both in base64), and outFiles() the names under /out.
var UnchainedPage = (function () {
  var canvas = document.getElementById('screen');
  var context = canvas.getContext('2d');
  var statusLine = document.getElementById('status');
  var output = document.getElementById('output');
  var messages = document.getElementById('messages');
  var filesList = document.getElementById('files');
  var picture = null;
  var printed = '';

  var page = { result: null, framesDrawn: 0 };

  function say(text) { statusLine.textContent = text; }

  // The largest whole multiple of 320 x 240 (the 4:3 shape) that fits.
  function fitCanvas() {
    var room = Math.min((window.innerWidth - 16) / 320, (window.innerHeight - 96) / 240);
    var scale = Math.max(1, Math.floor(room));
    canvas.style.width = 320 * scale + 'px';
    canvas.style.height = 240 * scale + 'px';
  }
  window.addEventListener('resize', fitCanvas);
  fitCanvas();

  page.showFrame = function (rgb, width, height) {
    if (!picture || picture.width !== width || picture.height !== height) {
      canvas.width = width;
      canvas.height = height;
      picture = context.createImageData(width, height);
    }
    var rgba = picture.data;
    for (var i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      rgba[j] = rgb[i];
      rgba[j + 1] = rgb[i + 1];
      rgba[j + 2] = rgb[i + 2];
      rgba[j + 3] = 255;
    }
    context.putImageData(picture, 0, 0);
    ++page.framesDrawn;
  };
  // What the canvas holds, 320 x 200, as PNG in base64.
  page.canvasPng = function () {
    var url = canvas.toDataURL('image/png');
    return url.slice(url.indexOf(',') + 1);
  };

  page.encodePng = function (rgb, width, height) {
    var sheet = document.createElement('canvas');
    sheet.width = width;
    sheet.height = height;
    var sheetContext = sheet.getContext('2d');
    var image = sheetContext.createImageData(width, height);
    for (var i = 0, j = 0; i < rgb.length; i += 3, j += 4) {
      image.data[j] = rgb[i];
      image.data[j + 1] = rgb[i + 1];
      image.data[j + 2] = rgb[i + 2];
      image.data[j + 3] = 255;
    }
    sheetContext.putImageData(image, 0, 0);
    var url = sheet.toDataURL('image/png');
    var bytes = atob(url.slice(url.indexOf(',') + 1));
    var png = new Uint8Array(bytes.length);
    for (var k = 0; k < bytes.length; ++k) png[k] = bytes.charCodeAt(k);
    return png;
  };

  // A turn for the browser that comes back at once (a message, not a timer,
  // which the browser may hold back for milliseconds).
  var soonQueue = [];
  var channel = new MessageChannel();
  channel.port1.onmessage = function () { soonQueue.shift()(); };
  page.soon = function (callback) {
    soonQueue.push(callback);
    channel.port2.postMessage(0);
  };

  page.readFile = function (path) {
    var bytes = FS.readFile(path);
    var text = '';
    for (var i = 0; i < bytes.length; i += 0x8000)
      text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  };
  page.outFiles = function () {
    return FS.readdir('/out').filter(function (name) { return name !== '.' && name !== '..'; });
  };

  function offerFiles() {
    page.outFiles().forEach(function (name) {
      var link = document.createElement('a');
      var type = name.endsWith('.png') ? 'image/png' : 'text/plain';
      link.href = URL.createObjectURL(new Blob([FS.readFile('/out/' + name)], { type: type }));
      link.download = name;
      link.textContent = name;
      filesList.appendChild(link);
    });
  }

  var settings = {
    frontend: function (value) { ENV.UNCHAINED_FRONTEND = value === 'page' ? 'window' : value; },
    shots: function (value) { ENV.UNCHAINED_SHOTS = value; },
    hashes: function (value) { if (value !== '0') ENV.UNCHAINED_HASHES = '/out/hashes.txt'; },
    time_limit_ms: function (value) { ENV.UNCHAINED_TIME_LIMIT_MS = value; },
    record: function (value) { if (value !== '0') ENV.UNCHAINED_RECORD = '/out/keys-recorded.txt'; },
    keys: function (value) { keysUrl = value; },
  };
  var keysUrl = null;
  var query = new URLSearchParams(window.location.search);
  var unknown = [];
  query.forEach(function (value, name) { if (!settings.hasOwnProperty(name)) unknown.push(name); });

  function finish(status) {
    page.result = { status: status, output: printed };
    say('The program ended with status ' + status + '.');
    try { offerFiles(); } catch (e) { /* no /out: nothing was recorded */ }
  }

  Module.print = function (text) {
    printed += text + '\n';
    output.textContent = printed;
  };
  Module.printErr = function (text) {
    messages.textContent += text + '\n';
    console.warn(text);
  };
  Module.onExit = finish;
  Module.onAbort = function (what) {
    say('The program stopped: ' + what);
    page.result = { status: 'aborted', output: printed, why: String(what) };
  };

  if (unknown.length) {
    say('Unknown setting in the address: ' + unknown.join(', ') + ' (frontend, keys, shots, hashes, time_limit_ms, record); ' +
        'the program was not started.');
    page.result = { status: 2, output: '' };
  }

  Module.preRun = (Module.preRun || []).concat([function () {
    FS.mkdir('/out');
    ENV.UNCHAINED_OUT = '/out';
    query.forEach(function (value, name) { if (settings.hasOwnProperty(name)) settings[name](value); });
    if (keysUrl === null) return;
    addRunDependency('unchained-keys');
    fetch(keysUrl).then(function (response) {
      if (!response.ok) throw new Error('HTTP status ' + response.status);
      return response.text();
    }).then(function (text) {
      FS.writeFile('/keys.txt', text);
      ENV.UNCHAINED_KEYS = '/keys.txt';
      removeRunDependency('unchained-keys');
    }).catch(function (error) {
      say('The key script ' + keysUrl + ' could not be fetched: ' + error.message + '; the program was not started.');
      page.result = { status: 2, output: '' };
    });
  }]);
  // main is started here rather than by the runtime: the runtime's own start
  // forgets the status main returns once it has waited (Asyncify), and that
  // return must end the program as exit() does.
  Module.noInitialRun = true;
  Module.onRuntimeInitialized = function () {
    if (page.result) return;
    say('Running.');
    Promise.resolve(ccall('main', 'number', [], [], { async: true })).then(function (status) {
      exit(status);
    }).catch(function (error) {
      if (!(error instanceof ExitStatus)) throw error;
      if (page.result) return;
      // exit() called by the program after it had waited: the runtime still
      // counted the call of main as running, so nothing had ended it. Now it
      // does: the program's exit handlers, its last output, the status.
      runtimeKeepalivePop();
      try {
        exit(error.status);
      } catch (again) {
        if (!(again instanceof ExitStatus)) throw again;
      }
    });
  };

  return page;
})();
