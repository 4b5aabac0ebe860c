-- The settings database as a fresh installation provides it.
-- The program reads and updates these rows; it never creates the tables.

CREATE TABLE configuracion (
  primera_ejecucion TEXT NOT NULL,   -- '0' until a language has been chosen
  display_size      TEXT NOT NULL,   -- thumbnail size step '1'..'6'
  ventana_info      TEXT NOT NULL,   -- info panel shown '1' / hidden '0'
  ventana_archivos  TEXT NOT NULL,   -- folder panel shown '1' / hidden '0'
  path_form32_exe   TEXT NOT NULL,   -- program started after an import
  histograma        TEXT NOT NULL,   -- histogram tab '0'..'4'
  ultimo_directorio TEXT NOT NULL,   -- last folder shown
  -- Maps: a tile address per map type ({z}, {x}, {y}; {s} for a, b, c) and
  -- the text crediting its source; an empty address shows the road map.
  mapa_teselas_roadmap     TEXT NOT NULL DEFAULT 'https://tile.openstreetmap.org/{z}/{x}/{y}.png',
  mapa_atribucion_roadmap  TEXT NOT NULL DEFAULT '© OpenStreetMap contributors',
  mapa_teselas_satellite   TEXT NOT NULL DEFAULT '',
  mapa_atribucion_satellite TEXT NOT NULL DEFAULT '',
  mapa_teselas_hybrid      TEXT NOT NULL DEFAULT '',
  mapa_atribucion_hybrid   TEXT NOT NULL DEFAULT '',
  mapa_teselas_terrain     TEXT NOT NULL DEFAULT '',
  mapa_atribucion_terrain  TEXT NOT NULL DEFAULT '',
  mapa_geocodificador      TEXT NOT NULL DEFAULT 'https://nominatim.openstreetmap.org/search', -- Nominatim-compatible search
  mapa_sin_red             TEXT NOT NULL DEFAULT '0' -- '1': maps offline (blank tiles, no address search)
);
INSERT INTO configuracion (primera_ejecucion, display_size, ventana_info, ventana_archivos, path_form32_exe,
                           histograma, ultimo_directorio)
  VALUES ('0', '2', '1', '1', '', '0', '');

CREATE TABLE colores (
  Id           INTEGER PRIMARY KEY,
  nombre_color TEXT NOT NULL UNIQUE,
  hex_color    TEXT NOT NULL
);
INSERT INTO colores (nombre_color, hex_color) VALUES
  ('COLOR1', '#E53935'),
  ('COLOR2', '#FDD835'),
  ('COLOR3', '#43A047'),
  ('COLOR4', '#1E88E5'),
  ('COLOR5', '#8E24AA'),
  ('COLOR6', '#FB8C00'),
  ('COLOR7', '#00ACC1');

-- id is the row's position in the language list, as the lists show it.
CREATE TABLE idiomas (
  id      TEXT NOT NULL,
  idioma  TEXT NOT NULL,
  activo  TEXT NOT NULL,
  ruta    TEXT NOT NULL
);
INSERT INTO idiomas VALUES
  ('0', 'Español', '1', 'lang/Espanol.db'),
  ('1', 'English', '0', 'lang/English.db');

CREATE TABLE ultimos_proyectos (
  id   INTEGER PRIMARY KEY,
  path TEXT NOT NULL
);

CREATE TABLE carpetas_favoritas (
  Id            INTEGER PRIMARY KEY,
  Orden         INTEGER NOT NULL,
  Carpeta_Alias TEXT NOT NULL UNIQUE COLLATE NOCASE,
  Carpeta_Path  TEXT NOT NULL
);
