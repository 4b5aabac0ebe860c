/* The map objects the program's pages use (map, position, marker, click
 * listener, map type, marker animation, geocoder), drawn with Leaflet.
 * What the user clicks reaches the program through the web channel: after
 * every listener the page's hidden inputs are pushed together, with the
 * page's load number, so a click is never taken for another page's. */
(function () {
    'use strict';

    var cfg = window.__orvintaMaps || { tiles: {}, note: '' };
    var pageId = (function () {
        var m = /[?&]p=([0-9]+)/.exec(window.location.search);
        return m ? m[1] : '';
    })();

    // ---- Stylesheets: Leaflet's own, the marker drop and the note.
    (function () {
        var link = document.createElement('link');
        link.rel = 'stylesheet';
        link.href = cfg.leaflet + 'leaflet.css';
        document.head.appendChild(link);
        var style = document.createElement('style');
        style.textContent =
            '@keyframes qxdrop { from { transform: translateY(-160px); opacity: 0.2; } to { transform: none; opacity: 1; } }\n' +
            '.qx-photo { background: none; border: none; }\n' +
            '.qx-photo img { width: 32px; height: 37px; display: block; }\n' +
            '.qx-photo img.qx-drop { animation: qxdrop 0.35s ease-in; }\n' +
            '.qx-note { background: rgba(255,255,255,0.85); color: #333; padding: 2px 6px; font: 12px sans-serif; }';
        document.head.appendChild(style);
    })();
    if (window.L && L.Icon && L.Icon.Default)
        L.Icon.Default.imagePath = cfg.leaflet + 'images/';

    // ---- The channel to the program.
    var bridge = null;
    var waiting = [];
    function toProgram(call) {
        if (bridge)
            call(bridge);
        else
            waiting.push(call);
    }
    function connect() {
        if (typeof QWebChannel === 'undefined' || !window.qt || !window.qt.webChannelTransport)
            return;
        var channel = new QWebChannel(window.qt.webChannelTransport, function (channel) {
            bridge = channel.objects.orvinta;
            var calls = waiting;
            waiting = [];
            for (var i = 0; i < calls.length; i++)
                calls[i](bridge);
        });
        // An answer to the page this view showed before (still on its way when
        // this page was written over it) finds no call waiting here: drop it
        // rather than fail on it.
        var handleResponse = channel.handleResponse;
        channel.handleResponse = function (message) {
            if (message && typeof channel.execCallbacks[message.id] === 'function')
                handleResponse(message);
        };
    }
    connect();

    function inputValue(id) {
        var element = document.getElementById(id);
        return element && element.value !== undefined && element.value !== null ? String(element.value) : '';
    }
    // The hidden inputs as the page left them, together.
    function pushInputs() {
        var lat = inputValue('LatValue');
        var lng = inputValue('LngValue');
        var idx = inputValue('idx_imagen');
        toProgram(function (b) { b.inputs(pageId, lat, lng, idx); });
    }
    window.addEventListener('error', function (event) {
        var text = String(event.message || 'error');
        toProgram(function (b) { b.failed(pageId, text); });
    });

    // ---- Positions.
    var plainNumber = /^\s*[+-]?(?:[0-9]+(?:\.[0-9]*)?|\.[0-9]+)(?:[eE][+-]?[0-9]+)?\s*$/;
    function toNumber(value) {
        if (typeof value === 'number')
            return value;
        if (typeof value === 'string' && plainNumber.test(value))
            return parseFloat(value);
        return NaN;
    }
    function LatLng(lat, lng) {
        var a = toNumber(lat);
        var o = toNumber(lng);
        if (isFinite(a))
            a = Math.max(-90, Math.min(90, a));
        if (isFinite(o) && (o < -180 || o > 180))
            o = ((o + 180) % 360 + 360) % 360 - 180;
        this._lat = a;
        this._lng = o;
    }
    LatLng.prototype.lat = function () { return this._lat; };
    LatLng.prototype.lng = function () { return this._lng; };
    LatLng.prototype.valid = function () { return isFinite(this._lat) && isFinite(this._lng); };
    LatLng.prototype.toString = function () { return '(' + this._lat + ', ' + this._lng + ')'; };
    LatLng.prototype.equals = function (other) {
        return other instanceof LatLng && other._lat === this._lat && other._lng === this._lng;
    };

    // ---- Drawn: the tiles in view and every marker picture have loaded.
    var painted = { reported: false, tiles: false, maps: 0 };
    function checkPainted() {
        if (painted.reported || !painted.tiles)
            return;
        var pictures = document.querySelectorAll('.qx-photo img');
        for (var i = 0; i < pictures.length; i++)
            if (!pictures[i].complete)
                return;
        painted.reported = true;
        var report = function () { toProgram(function (b) { b.painted(pageId); }); };
        if (document.visibilityState === 'visible')
            window.requestAnimationFrame(function () { window.requestAnimationFrame(report); });
        else
            window.setTimeout(report, 0);
    }

    // ---- Map types and tiles.
    var MapTypeId = { ROADMAP: 'ROADMAP', SATELLITE: 'SATELLITE', HYBRID: 'HYBRID', TERRAIN: 'TERRAIN' };

    var NoteControl = L.Control.extend({
        options: { position: 'topright' },
        onAdd: function () {
            var box = L.DomUtil.create('div', 'qx-note');
            box.textContent = this.options.text;
            return box;
        }
    });

    // ---- The map.
    function GMap(element, options) {
        options = options || {};
        var maxZoom = typeof options.maxZoom === 'number' ? options.maxZoom : 19;
        this._leaflet = L.map(element, {
            zoomControl: options.zoomControl !== false,
            maxZoom: maxZoom,
            minZoom: 1,
            worldCopyJump: true
        });
        this._leaflet.attributionControl.setPrefix(false);
        var centre = options.center instanceof LatLng && options.center.valid() ? options.center : new LatLng(0, 0);
        var zoom = typeof options.zoom === 'number' ? options.zoom : 3;
        this._leaflet.setView([centre.lat(), centre.lng()], Math.max(1, Math.min(maxZoom, zoom)));
        this._tiles = null;
        this._note = null;
        this.setMapTypeId(options.mapTypeId || MapTypeId.ROADMAP);
        painted.maps++;
    }
    GMap.prototype.setMapTypeId = function (type) {
        var sources = cfg.tiles || {};
        var source = sources[type] || sources.ROADMAP || { url: '', attribution: '', configured: true };
        if (this._tiles)
            this._leaflet.removeLayer(this._tiles);
        if (this._note) {
            this._leaflet.removeControl(this._note);
            this._note = null;
        }
        var attribution = L.DomUtil.create('span');
        attribution.textContent = source.attribution || '';
        this._tiles = L.tileLayer(source.url, { maxZoom: 19, attribution: attribution.innerHTML });
        this._tiles.on('load', function () {
            painted.tiles = true;
            checkPainted();
        });
        this._tiles.addTo(this._leaflet);
        if (!source.configured && cfg.note) {
            this._note = new NoteControl({ text: cfg.note });
            this._leaflet.addControl(this._note);
        }
        this._type = type;
    };
    GMap.prototype.getMapTypeId = function () { return this._type; };
    GMap.prototype.setCenter = function (position) {
        if (position instanceof LatLng && position.valid())
            this._leaflet.setView([position.lat(), position.lng()], this._leaflet.getZoom(), { animate: false });
    };
    GMap.prototype.panTo = GMap.prototype.setCenter;
    GMap.prototype.getCenter = function () {
        var c = this._leaflet.getCenter();
        return new LatLng(c.lat, c.lng);
    };
    GMap.prototype.getZoom = function () { return this._leaflet.getZoom(); };
    GMap.prototype.setZoom = function (zoom) { this._leaflet.setZoom(zoom); };

    // ---- Markers.
    var Animation = { BOUNCE: 1, DROP: 2 };

    function markerIcon(url, drop) {
        if (!url)
            return new L.Icon.Default();
        var picture = document.createElement('img');
        picture.alt = '';
        picture.src = String(url);
        if (drop)
            picture.className = 'qx-drop';
        picture.addEventListener('load', checkPainted);
        picture.addEventListener('error', checkPainted);
        return L.divIcon({ html: picture, className: 'qx-photo', iconSize: [32, 37], iconAnchor: [16, 37] });
    }

    function Marker(options) {
        options = options || {};
        this._position = options.position;
        this._icon = options.icon;
        this._title = options.title === undefined || options.title === null ? '' : String(options.title);
        this._drop = options.animation === Animation.DROP;
        this._listeners = [];
        this._leaflet = null;
        this._map = null;
        if (options.map)
            this.setMap(options.map);
    }
    Marker.prototype._listen = function (name, handler) {
        var self = this;
        this._leaflet.on(name, function () {
            handler.call(self);
            pushInputs();
        });
    };
    Marker.prototype.setMap = function (map) {
        if (this._leaflet) {
            this._leaflet.remove();
            this._leaflet = null;
        }
        this._map = map || null;
        if (!(this._map instanceof GMap) || !(this._position instanceof LatLng) || !this._position.valid())
            return;
        this._leaflet = L.marker([this._position.lat(), this._position.lng()], {
            icon: markerIcon(this._icon, this._drop),
            title: this._title,
            draggable: false,
            keyboard: false
        });
        for (var i = 0; i < this._listeners.length; i++)
            this._listen(this._listeners[i][0], this._listeners[i][1]);
        this._leaflet.addTo(this._map._leaflet);
    };
    Marker.prototype.getMap = function () { return this._map; };
    Marker.prototype.getPosition = function () { return this._position; };
    Marker.prototype.getTitle = function () { return this._title; };
    Marker.prototype.setPosition = function (position) {
        this._position = position;
        if (this._map)
            this.setMap(this._map);
    };

    // ---- Listeners.
    function addListener(target, name, handler) {
        if (target instanceof GMap) {
            target._leaflet.on(name, function (event) {
                var e = {};
                if (event && event.latlng) {
                    var at = event.latlng.wrap();
                    e.latLng = new LatLng(at.lat, at.lng);
                }
                handler.call(target, e);
                pushInputs();
            });
        } else if (target instanceof Marker) {
            target._listeners.push([name, handler]);
            if (target._leaflet)
                target._listen(name, handler);
        }
        return { remove: function () {} };
    }

    // ---- Addresses.
    var GeocoderStatus = {
        OK: 'OK',
        ZERO_RESULTS: 'ZERO_RESULTS',
        OVER_QUERY_LIMIT: 'OVER_QUERY_LIMIT',
        REQUEST_DENIED: 'REQUEST_DENIED',
        INVALID_REQUEST: 'INVALID_REQUEST',
        UNKNOWN_ERROR: 'UNKNOWN_ERROR',
        ERROR: 'ERROR'
    };
    function Geocoder() {}
    Geocoder.prototype.geocode = function (request, callback) {
        var address = request && request.address !== undefined && request.address !== null ? String(request.address) : '';
        var answer = function (results, status) {
            if (typeof callback === 'function')
                callback(results, status);
        };
        var query;
        try {
            query = encodeURIComponent(address);
        } catch (e) {
            window.setTimeout(function () { answer([], GeocoderStatus.INVALID_REQUEST); }, 0);
            return;
        }
        var xhr = new XMLHttpRequest();
        xhr.open('GET', 'qxmap://app/geocode?q=' + query);
        xhr.onload = function () {
            var reply;
            try {
                reply = JSON.parse(xhr.responseText);
            } catch (e) {
                reply = { status: GeocoderStatus.UNKNOWN_ERROR, results: [] };
            }
            var results = (reply.results || []).map(function (r) {
                return { geometry: { location: new LatLng(r.lat, r.lng) }, formatted_address: r.address };
            });
            answer(results, reply.status);
        };
        xhr.onerror = function () { answer([], GeocoderStatus.UNKNOWN_ERROR); };
        xhr.send();
    };

    window.google = window.google || {};
    window.google.maps = {
        Map: GMap,
        LatLng: LatLng,
        Marker: Marker,
        MapTypeId: MapTypeId,
        Animation: Animation,
        event: { addListener: addListener },
        Geocoder: Geocoder,
        GeocoderStatus: GeocoderStatus
    };
})();
