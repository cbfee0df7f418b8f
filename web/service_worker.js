// The page offline: every file of its folder is kept in a cache of this build's own (the build
// writes the list and the version below, the files' hash), so that a page visited once plays
// again without the network and can be installed. Online the files come from the server as ever
// (and refresh the cache), so a new build is never hidden behind an old copy; offline they come
// from the cache.
"use strict";

var VERSION = "@TARVEL_PAGE_VERSION@";
var CACHE = "tarvel-" + VERSION;
var FILES = ["@TARVEL_PAGE_FILES@"];  // every file of the folder, written by the build

self.addEventListener("install", function (e) {
  // One by one: a file gone from the folder since the build (the tune: the show plays without
  // music) leaves the rest kept.
  e.waitUntil(caches.open(CACHE).then(function (cache) {
    return Promise.all(FILES.map(function (f) {
      return cache.add(new Request(f, { cache: "reload" })).catch(function () {});
    }));
  }).then(function () { return self.skipWaiting(); }));
});

self.addEventListener("activate", function (e) {
  e.waitUntil(caches.keys().then(function (names) {
    return Promise.all(names.filter(function (n) {
      return n.indexOf("tarvel-") === 0 && n !== CACHE;
    }).map(function (n) { return caches.delete(n); }));
  }).then(function () { return self.clients.claim(); }));
});

self.addEventListener("fetch", function (e) {
  var request = e.request;
  if (request.method !== "GET" || new URL(request.url).origin !== location.origin) return;
  e.respondWith(fetch(request).then(function (response) {
    if (response.ok && !new URL(request.url).search) {
      var copy = response.clone();
      caches.open(CACHE).then(function (cache) { cache.put(request, copy); });
    }
    return response;
  }).catch(function () {
    // The page's address carries the options: any address of index.html is index.html.
    return caches.open(CACHE).then(function (cache) {
      return cache.match(request, { ignoreSearch: true }).then(function (hit) {
        if (hit) return hit;
        if (request.mode === "navigate") return cache.match("index.html");
        return Response.error();
      });
    });
  }));
});
