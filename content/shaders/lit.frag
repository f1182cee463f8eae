// Shading in linear light: sRGB colours and pictures are turned linear, lit by the sun (with its
// shadow map) and a sky-and-ground ambient, tone mapped, turned back to sRGB, then fogged toward
// the sky's horizon colour so distant things melt into the sky.
in vec3 vWorld;
in vec3 vNormal;
in vec2 vUv;
in vec4 vColor;
in vec4 vLightPos;
in vec4 vSurface;
in vec3 vEmissive;
out vec4 fragColor;
uniform sampler2D uTex;
uniform sampler2D uNormalTex;
uniform sampler2D uMetalRoughTex;
uniform sampler2D uEmissiveTex;
uniform sampler2DShadow uShadow;
uniform int uLightCount;
uniform vec3 uLightDir[4];
uniform vec3 uLightColor[4];
uniform vec3 uAmbient;
uniform vec3 uSkyAmbient;
uniform vec3 uGroundAmbient;
uniform float uShadowStrength;
uniform int uUseShadow;
uniform int uUnlit;
uniform int uHasNormalTex;
uniform float uShadowTexel;
uniform vec3 uEye;
uniform vec3 uFogColor;
uniform float uFogDensity;
uniform float uExposure;
uniform float uTime;

vec3 toLinear(vec3 c) { return pow(max(c, vec3(0.0)), vec3(2.2)); }
vec3 toDisplay(vec3 c) { return pow(max(c, vec3(0.0)), vec3(1.0 / 2.2)); }
// A filmic curve: highlights roll off instead of clipping.
vec3 toneMap(vec3 x) {
  x *= uExposure;
  return clamp((x * (2.51 * x + 0.03)) / (x * (2.43 * x + 0.59) + 0.14), 0.0, 1.0);
}

float shadowAt(vec4 lp) {
  vec3 p = lp.xyz / lp.w * 0.5 + 0.5;
  if (p.x < 0.0 || p.x > 1.0 || p.y < 0.0 || p.y > 1.0 || p.z > 1.0) return 1.0;
  float t = uShadowTexel;
  float z = p.z - 0.0005;
  float s = texture(uShadow, vec3(p.xy, z)) * 2.0;
  s += texture(uShadow, vec3(p.xy + vec2(-t, -t), z));
  s += texture(uShadow, vec3(p.xy + vec2(t, -t), z));
  s += texture(uShadow, vec3(p.xy + vec2(-t, t), z));
  s += texture(uShadow, vec3(p.xy + vec2(t, t), z));
  return s / 6.0;
}

vec3 fog(vec3 display) {
  float d = length(vWorld - uEye);
  float f = 1.0 - exp(-d * uFogDensity);
  return mix(display, uFogColor, clamp(f * f, 0.0, 1.0));
}

void main() {
  vec4 tex = texture(uTex, vUv);
  vec4 albedo = vec4(toLinear(tex.rgb * vColor.rgb), tex.a * vColor.a);
  if (uUnlit == 1) {
    fragColor = vec4(toDisplay(albedo.rgb), albedo.a);
    return;
  }
  vec3 n = normalize(vNormal);
  if (!gl_FrontFacing) n = -n;
  if (uHasNormalTex == 1 && vSurface.w <= 0.0) {
    // A tangent frame from the screen-space derivatives: no tangents needed in the mesh.
    vec3 dp1 = dFdx(vWorld), dp2 = dFdy(vWorld);
    vec2 du1 = dFdx(vUv), du2 = dFdy(vUv);
    vec3 t = dp1 * du2.y - dp2 * du1.y;
    vec3 b = dp2 * du1.x - dp1 * du2.x;
    float inv = inversesqrt(max(max(dot(t, t), dot(b, b)), 1e-12));
    vec3 m = texture(uNormalTex, vUv).xyz * 2.0 - 1.0;
    m.xy *= vSurface.z;
    n = normalize(mat3(t * inv, b * inv, n) * m);
  }
  if (vSurface.w > 0.0) {
    // Water: the swells and the ripple picture drift, so the surface moves however flat it is.
    vec2 p = vWorld.xz;
    vec3 w = vec3(-vSurface.w * 0.35 * cos(p.x * 0.35 + uTime * 1.1), 1.0, -vSurface.w * 0.16 * cos(p.y * 0.27 - uTime * 0.8));
    vec3 r1 = texture(uNormalTex, p * 0.11 + vec2(uTime * 0.03, uTime * 0.02)).xyz * 2.0 - 1.0;
    vec3 r2 = texture(uNormalTex, p * 0.07 - vec2(uTime * 0.02, -uTime * 0.035)).xyz * 2.0 - 1.0;
    n = normalize(w + vec3(r1.x + r2.x, 0.0, r1.y + r2.y) * 0.35);
  }
  vec4 mr = texture(uMetalRoughTex, vUv);
  float metallic = clamp(vSurface.x * mr.b, 0.0, 1.0);
  float rough = clamp(vSurface.y * mr.g, 0.05, 1.0);
  vec3 v = normalize(uEye - vWorld);
  vec3 f0 = mix(vec3(0.04), albedo.rgb, metallic);
  vec3 diffuse = albedo.rgb * (1.0 - metallic);

  float up = n.y * 0.5 + 0.5;
  vec3 ambient = mix(uGroundAmbient, uSkyAmbient, up) * uAmbient;
  vec3 color = ambient * (diffuse + f0 * 0.5);
  for (int i = 0; i < 4; ++i) {
    if (i >= uLightCount) break;
    vec3 l = -uLightDir[i];
    float nl = max(dot(n, l), 0.0);
    if (nl <= 0.0) continue;
    float sh = 1.0;
    if (i == 0 && uUseShadow == 1) sh = 1.0 - uShadowStrength * (1.0 - shadowAt(vLightPos));
    vec3 h = normalize(l + v);
    float nh = max(dot(n, h), 0.0), nv = max(dot(n, v), 1e-3);
    float a2 = rough * rough * rough * rough;
    float dd = nh * nh * (a2 - 1.0) + 1.0;
    float D = a2 / (3.14159 * dd * dd);
    float k = (rough + 1.0) * (rough + 1.0) / 8.0;
    float G = nl / (nl * (1.0 - k) + k) * nv / (nv * (1.0 - k) + k);
    vec3 F = f0 + (1.0 - f0) * pow(1.0 - max(dot(h, v), 0.0), 5.0);
    vec3 specular = D * G * F / (4.0 * nl * nv + 1e-4);
    color += (diffuse * (1.0 - F) + specular) * uLightColor[i] * nl * sh;
  }
  color += toLinear(vEmissive * texture(uEmissiveTex, vUv).rgb) * 2.0;
  fragColor = vec4(fog(toDisplay(toneMap(color))), albedo.a);
}
