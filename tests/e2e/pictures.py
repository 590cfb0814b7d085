"""The pictures the end-to-end tests open, and what a pane should show of them, worked out here
on its own: decoded with libjpeg-turbo's djpeg, resized in double precision with numpy."""

import math
import subprocess

from desktop_session import Missing, find_tool

try:
    import numpy
except ImportError:  # a case that needs it says so, naming the package
    numpy = None


def need_numpy():
    if numpy is None:
        raise Missing("python3-numpy is not installed for /usr/bin/python3")
    return numpy


def make_gradient(path, width, height, colours=("red", "blue")):
    """A JPEG: a vertical gradient between two colours with a yellow disc, so that a picture
    drawn in the wrong place, size or colour order shows."""
    subprocess.run([find_tool("convert", "imagemagick"), "-size", f"{width}x{height}",
                    f"gradient:{colours[0]}-{colours[1]}", "-fill", "yellow", "-draw",
                    f"circle {width // 2},{height // 2} {width // 2},{height // 2 + height // 5}",
                    "-quality", "92", path], check=True)


def make_detailed(path, width, height, variant=0):
    """A JPEG with detail at every scale down to one pixel, as a photograph of foliage or gravel
    has: random grain in cells of 1 to 128 pixels over gradients, different in each variant.
    Reduced to a pane's device pixels the grain still changes from one device pixel to the
    next, so a pane drawn at a fraction of a device pixel (and so interpolated), or reduced to
    its logical pixels first and enlarged after, differs plainly from the area average."""
    np = need_numpy()
    grain = np.random.default_rng(variant)
    x = np.arange(width)[None, :]
    y = np.arange(height)[:, None]
    base = np.stack(np.broadcast_arrays(60 + 140 * x / width, 200 - 140 * y / height,
                                        80 + 100 * (x + y) / (width + height)), axis=-1)
    if variant:
        base = base[:, :, ::-1]
    for cell, amplitude in [(1, 60), (2, 40), (4, 30), (8, 25), (32, 25), (128, 20)]:
        cells = grain.uniform(-amplitude, amplitude, (-(-height // cell), -(-width // cell), 3))
        base = base + np.repeat(np.repeat(cells, cell, axis=0), cell, axis=1)[:height, :width]
    pixels = np.clip(base + 0.5, 0, 255).astype(np.uint8)
    header = f"P6\n{width} {height}\n255\n".encode()
    with open(path, "wb") as out:
        subprocess.run([find_tool("cjpeg", "libjpeg-turbo-progs"), "-quality", "95", "-sample",
                        "1x1"], input=header + pixels.tobytes(), stdout=out, check=True)


def decoded(path):
    """The pixels of a JPEG file as a height x width x 3 array of doubles (red, green, blue),
    decoded by the same library the program uses."""
    np = need_numpy()
    ppm = subprocess.run([find_tool("djpeg", "libjpeg-turbo-progs"), "-ppm", path],
                         check=True, capture_output=True).stdout
    fields = ppm.split(maxsplit=4)
    width, height = int(fields[1]), int(fields[2])
    data = fields[4]
    return np.frombuffer(data, np.uint8, width * height * 3).reshape(height, width, 3) \
        .astype(np.float64)


def _resize_axis(pixels, target):
    """pixels resized along their first axis to target rows: an exact area average when it
    shrinks (each row the mean of the source span it covers, border rows counted by the share
    covered, worked out from running sums), linear interpolation between pixel centres when it
    enlarges (edges held)."""
    np = need_numpy()
    source = pixels.shape[0]
    step = source / target
    if target <= source:
        # total(t): the sum of the rows before position t, t a fraction.
        sums = np.concatenate([np.zeros((1,) + pixels.shape[1:]), np.cumsum(pixels, axis=0)])
        edges = np.arange(target + 1) * step
        whole = np.minimum(np.floor(edges).astype(int), source - 1)
        part = (edges - whole).reshape((-1,) + (1,) * (pixels.ndim - 1))
        total = sums[whole] + part * pixels[whole]
        return (total[1:] - total[:-1]) / step
    at = np.clip((np.arange(target) + 0.5) * step - 0.5, 0, source - 1)
    low = np.floor(at).astype(int)
    high = np.minimum(low + 1, source - 1)
    part = (at - low).reshape((-1,) + (1,) * (pixels.ndim - 1))
    return pixels[low] * (1 - part) + pixels[high] * part


def resized(pixels, width, height):
    """pixels (height x width x 3) resized to width x height, each axis on its own."""
    down = _resize_axis(pixels, height)
    return _resize_axis(down.transpose(1, 0, 2), width).transpose(1, 0, 2)


def as_stored(pixels):
    """Pixels rounded to whole levels, as a bitmap holds them."""
    return need_numpy().floor(pixels + 0.5)


def fit_inside(box_width, box_height, picture_width, picture_height):
    """The size a pane fits a picture to, keeping its proportions, remainders cut off."""
    if box_height * picture_width // picture_height > box_width:
        return box_width, picture_height * box_width // picture_width
    return picture_width * box_height // picture_height, box_height


def device_edge(logical, ratio):
    """A logical edge on a surface of ratio device pixels per pixel, halves rounded up."""
    return int(math.floor(logical * ratio + 0.5))


def shot_area(shot, x, y, width, height):
    """A rectangle of a screenshot as a height x width x 3 array of doubles."""
    np = need_numpy()
    return np.frombuffer(shot.rows(x, y, width, height), np.uint8).reshape(height, width, 3) \
        .astype(np.float64)
