#!/usr/bin/env python3
"""Writes the hostile skin folders that measure the skin engine's algorithms.

Each folder holds one "default.xml"; export one with the example project
(export-player --project Plugins/Projects/StereoFilter --skins FOLDER ...) and
draw it with au-host BUNDLE --snapshot x.png, under /usr/bin/time -v.

    make-skins.py OUTPUT_DIR
"""
import os
import sys


def siblings_text(count):
    return ('<SKIN><LAYER_STACK><REPEAT count="%d"><TEXT value="x" width="10" height="10"/>'
            '</REPEAT></LAYER_STACK></SKIN>' % count)


def siblings_knobs(count):
    return ('<SKIN><LAYER_STACK><REPEAT count="%d"><PARAM_TEXT param_id="dsp.input1" width="10" height="10"/>'
            '</REPEAT></LAYER_STACK></SKIN>' % count)


def diamond(levels, trigger):
    parts = ['<SKIN><PARAM id="p0" min="0" max="1" default="0" exposed="true"/>']
    for i in range(1, levels + 1):
        parts.append('<FORMULA_PARAM id="a%d" formula="p%d + 1"/>' % (i, i - 1))
        parts.append('<FORMULA_PARAM id="b%d" formula="p%d * 2"/>' % (i, i - 1))
        parts.append('<FORMULA_PARAM id="p%d" formula="a%d + b%d"/>' % (i, i, i))
    if trigger:
        parts.append('<ACTION_TRIGGER event_id="p%d.value_changed" script="p0 = p0;"/>' % levels)
    parts.append('<ACTION_TRIGGER event_id="window.loaded.value_changed" script="p0 = 0.5;"/>')
    parts.append('<PARAM_TEXT param_id="p%d" width="100" height="20"/></SKIN>' % levels)
    return ''.join(parts)


def link_diamond(levels):
    # Two links of different formulas from each level into the next one.
    parts = ['<SKIN><PARAM id="p0" min="0" max="1" default="0" exposed="true"/>']
    for i in range(1, levels + 1):
        parts.append('<PARAM id="p%d" min="-1e30" max="1e30"/>' % i)
        parts.append('<PARAM_LINK from="p%d" to="p%d" formula="x + 1" variable="x"/>' % (i - 1, i))
        parts.append('<PARAM_LINK from="p%d" to="p%d" formula="x * 2" variable="x"/>' % (i - 1, i))
    parts.append('<ACTION_TRIGGER event_id="window.loaded.value_changed" script="p0 = 0.5;"/>')
    parts.append('<PARAM_TEXT param_id="p%d" width="100" height="20"/></SKIN>' % levels)
    return ''.join(parts)


def long_formula(terms):
    # A balanced sum, so that the text stays within the formula's nesting limits.
    def build(first, count):
        if count == 1:
            return 'x * %d.5' % (first % 10)
        half = count // 2
        return '(%s + %s)' % (build(first, half), build(first + half, count - half))
    return build(0, terms)


def many_formulas(count, size):
    terms = size // 12
    body = ''.join('<FORMULA_PARAM id="f%d" formula="%s"/>' % (i, long_formula(terms).replace('x', 'q'))
                   for i in range(count))
    return '<SKIN><PARAM id="q"/>%s<TEXT value="x" width="10" height="10"/></SKIN>' % body


def wide_curve(size, width):
    return ('<SKIN><FORMULA_CURVE id="c" formula="%s"/>'
            '<CURVE_GRAPH curve_id="c" width="%d" height="40"/></SKIN>' % (long_formula(size // 12), width))


def async_flip():
    return ('<SKIN><PARAM id="p" min="0" max="1" default="0" exposed="true"/>'
            '<ACTION_TRIGGER event_id="p.value_changed" async="true" script="p = 1 - p;"/>'
            '<ACTION_TRIGGER event_id="window.loaded.value_changed" script="p = 1;"/>'
            '<PARAM_TEXT param_id="p" width="60" height="20"/></SKIN>')


def overflow_cells():
    cell = '<TEXT value="x" width="1073741824" height="10"/>'
    return '<SKIN><ROW>%s<TEXT value="x" width="100" height="10"/></ROW></SKIN>' % (cell * 4)


SKINS = {
    'siblings-text-40000': siblings_text(40000),
    'siblings-text-100000': siblings_text(100000),
    'siblings-paramtext-100000': siblings_knobs(100000),
    'diamond-24': diamond(24, False),
    'diamond-28': diamond(28, False),
    'diamond-28-trigger': diamond(28, True),
    'link-diamond-24': link_diamond(24),
    'link-diamond-96': link_diamond(96),
    'formulas-127x63k': many_formulas(127, 63000),
    'curve-63k-16000px': wide_curve(63000, 16000),
    'async-trigger-flip': async_flip(),
    'layout-overflow': overflow_cells(),
}


def main():
    if len(sys.argv) != 2 or sys.argv[1] in ('-h', '--help'):
        print(__doc__.strip())
        return 0 if len(sys.argv) == 2 else 2
    for name, text in SKINS.items():
        folder = os.path.join(sys.argv[1], name)
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, 'default.xml'), 'w') as out:
            out.write(text)
    return 0


if __name__ == '__main__':
    sys.exit(main())
