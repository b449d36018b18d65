"""The two board themes as colour sets shared by every picture."""

from raster import hex_colour as hx


class Theme:
    def __init__(self, name, **colours):
        self.name = name
        self.__dict__.update(colours)


# Dark steel on deep sea.
NORMAL = Theme(
    'normal',
    outline=hx('0c1319'),
    outline_width=2.2,
    hull_edge=hx('1f2931'),
    hull_mid=hx('435260'),
    deck_edge=hx('5d6a76'),
    deck_mid=hx('8592a0'),
    flight_deck_edge=hx('343c44'),
    flight_deck_mid=hx('48525c'),
    seam=hx('1c252e', 0.16),
    rim=hx('c9d6df', 0.45),
    metal=hx('8795a1'),
    metal_light=hx('b4c0c9'),
    metal_dark=hx('3d4852'),
    barrel=hx('5e6a75'),
    soot=hx('14191e'),
    window=hx('9fd8ff'),
    boat=hx('d6dde2'),
    marking=hx('f2f5f7', 0.85),
    marking_warm=hx('f0c24b', 0.9),
    aircraft=hx('aeb8c0'),
    band=hx('b8412f'),
    shadow=hx('000000', 0.55),
    shadow_blur=4,
    shaded=True,
)

# A light sea chart: paper and dark ink.
WHITE = Theme(
    'white',
    outline=hx('1d2a3a'),
    outline_width=3.2,
    hull_edge=hx('d9d2c0'),
    hull_mid=hx('f3eee2'),
    deck_edge=hx('e7e0cd'),
    deck_mid=hx('f7f3e9'),
    flight_deck_edge=hx('e1d9c4'),
    flight_deck_mid=hx('efe9da'),
    seam=hx('1d2a3a', 0.16),
    rim=hx('1d2a3a', 0.5),
    metal=hx('dfe6ea'),
    metal_light=hx('fbfaf5'),
    metal_dark=hx('9fb0bd'),
    barrel=hx('c4cfd6'),
    soot=hx('1d2a3a'),
    window=hx('1d2a3a'),
    boat=hx('fbfaf5'),
    marking=hx('1d2a3a', 0.75),
    marking_warm=hx('a8322a', 0.8),
    aircraft=hx('fbfaf5'),
    band=hx('a8322a'),
    shadow=hx('29455e', 0.22),
    shadow_blur=1,
    shaded=False,
)

# Board and interface colours that do not change with the theme.
GRID_LINE = hx('62aede', 0.75)
GRID_FILL = hx('2b74a6', 0.16)
GRID_SHINE = hx('d6f0ff', 0.16)
TARGET = hx('ff5b3a')
PREVIEW_FILL = hx('3fd46e', 0.42)
PREVIEW_LINE = hx('7dffa6', 0.95)
FIRE_DEEP = hx('b3220e')
FIRE = hx('ff6a1a')
FIRE_BRIGHT = hx('ffc23a')
FIRE_CORE = hx('fff6c8')
SMOKE = hx('1b1714')
CHAR_RED = hx('5c0c08')
CHAR_LINE = hx('b3331f', 0.95)
SPLASH = hx('dff4ff')
INK = hx('1d2a3a')
INK_BLUE = hx('1f3f66')
PAPER = hx('f3eee1')
PAPER_SHADE = hx('e4dac3')
SEA_TOP = hx('1f5f88')
SEA_BOTTOM = hx('06162a')
DEEP_TOP = hx('123049')
DEEP_BOTTOM = hx('040c15')
STEEL_LIGHT = hx('c3ced6')
STEEL = hx('7d8b97')
STEEL_DARK = hx('2f3a44')
ICON = hx('f4f8fb')
ICON_SHADOW = hx('02080e', 0.55)
