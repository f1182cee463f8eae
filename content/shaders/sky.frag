// A gradient from the horizon haze (the fog colour, so far geometry melts into it) up to the
// zenith, a sun matching the light's direction, and drifting clouds.
in vec2 vNdc;
out vec4 fragColor;
uniform mat4 uInvViewProj;
uniform float uRotation;
uniform float uExposure;
uniform float uCloudCover;
uniform float uTime;
uniform vec3 uSunDir;
uniform vec3 uZenith;
uniform vec3 uHorizon;
float hash(vec2 p) { return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453); }
float noise(vec2 p) {
  vec2 i = floor(p), f = fract(p);
  vec2 u = f * f * (3.0 - 2.0 * f);
  return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}
float fbm(vec2 p) {
  float v = 0.0, a = 0.5;
  for (int i = 0; i < 4; ++i) { v += a * noise(p); p *= 2.03; a *= 0.5; }
  return v;
}
void main() {
  vec4 a = uInvViewProj * vec4(vNdc, 1.0, 1.0);
  vec4 b = uInvViewProj * vec4(vNdc, -1.0, 1.0);
  vec3 dir = normalize(a.xyz / a.w - b.xyz / b.w);
  vec3 sunDir = -uSunDir;
  float r = radians(uRotation);
  float cr = cos(r), sr = sin(r);
  vec3 rd = vec3(cr * dir.x - sr * dir.z, dir.y, sr * dir.x + cr * dir.z);
  vec3 c = uHorizon;
  if (dir.y > 0.0) {
    c = mix(uHorizon, uZenith, pow(dir.y, 0.55));
    vec2 uv = rd.xz / (rd.y + 0.12) * 1.5 + vec2(uTime * 0.01, 0.0);
    float cl = smoothstep(1.0 - uCloudCover, 1.0 - uCloudCover + 0.35, fbm(uv));
    c = mix(c, vec3(0.97), cl * smoothstep(0.0, 0.2, dir.y) * 0.85);
  }
  float sd = max(dot(dir, sunDir), 0.0);
  c += vec3(1.0, 0.92, 0.75) * (pow(sd, 900.0) * 3.0 + pow(sd, 12.0) * 0.2);
  fragColor = vec4(c * uExposure, 1.0);
}
